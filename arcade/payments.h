// The arcade's three payments from the connected Satchel wallet: a run's
// entry fee (house and pot), a score record (oracle marker and the record as
// data) and a report's fee (fee, report oracle marker and the report as
// data). Each answers the pay operation's result line unchanged, or its own
// "error: " line when a check fails first. Called from worker threads.
#pragma once

#include <string>

namespace arcade {

std::string PayArcadeEntry(const std::string& houseAddress, const std::string& potAddress);
std::string PayScoreRecord(const std::string& oracleAddress, const std::string& payload);
// The fee and report oracle addresses come from the network profile.
std::string PayReportFee(const std::string& payload);

}  // namespace arcade
