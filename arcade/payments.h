// The arcade's three payments from the connected Satchel wallet: a run's
// entry fee (house and pot), a score record (oracle marker and the record as
// data) and a report's fee (fee, report oracle marker and the report as
// data). Each answers the wallet's payment result, or a refusal of its own
// when a check fails first. Blocks on the network: called from worker
// threads.
#pragma once

#include <string>

#include "wallet/pay.h"

namespace arcade {

wallet::PaymentResult PayArcadeEntry(const std::string& houseAddress, const std::string& potAddress,
                                     const wallet::BeforeSending& beforeSending = {});
wallet::PaymentResult PayScoreRecord(const std::string& oracleAddress, const std::string& payload);
// The fee and report oracle addresses come from the network profile.
wallet::PaymentResult PayReportFee(const std::string& payload);

// What the record and the report would cost now, with the coins and fee
// rate the payment would use; nothing is signed or sent.
base::Result<wallet::PaymentQuote> QuoteScoreRecord(const std::string& oracleAddress, const std::string& payload);
base::Result<wallet::PaymentQuote> QuoteReportFee(const std::string& payload);

}  // namespace arcade
