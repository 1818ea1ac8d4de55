/*
 * Builds, sends and prices the arcade's fixed-amount payments through the shared wallet. Each
 * paying call first checks that the wallet is paired and, for records and reports, that the
 * payload is non-empty. It then lists its payees in the order their outputs must appear.
 * OutputsInOrder turns each payee into a pay-to-public-key-hash output and appends an optional
 * zero-value data output holding the payload. PayInOrder and QuoteInOrder build those outputs
 * before taking the wallet mutex, then hand them to the wallet either to pay or to price.
 */
#include "arcade/payments.h"

#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "config/config.h"
#include "wallet/base58.h"
#include "wallet/pairing/connect.h"
#include "wallet/pay.h"
#include "wallet/script.h"
#include "wallet/wallet_state.h"

namespace arcade {
namespace {

// The entry fee is two outputs: 2000 to the house and 3000 to the pot, 5000 in all, in the unit of
// TxOutput amounts.
constexpr int64_t kHouseShare = 2000;
constexpr int64_t kPotShare = 3000;
// The same amount goes to an oracle address in both record payments and their quotes, so a quote
// prices exactly the outputs the payment would send.
constexpr int64_t kMarker = 1;
constexpr int64_t kReportFee = 1000;

constexpr const char* kNotConnected =
    "Satchel wallet not connected. Create or Restore in Satchel, then Connect in the app.";

// Payee borrows its address by reference and is only built inside the braced list of the call that
// uses it, while the caller's string is alive. decodeFailure is the text returned when that
// address does not decode.
struct Payee {
    const std::string& address;
    int64_t amount;
    const char* decodeFailure;
};

wallet::PaymentResult Refuse(const char* why) { return wallet::NotPaid(wallet::PaymentStatus::Refused, why); }

// The outputs to `payees` in order, then a data output when `payload` is
// given; or the refusal naming the first payee whose address does not decode.
base::Result<std::vector<wallet::TxOutput>> OutputsInOrder(std::initializer_list<Payee> payees,
                                                           const std::string* payload) {
    std::vector<wallet::TxOutput> outputs;
    for (const Payee& payee : payees) {
        const std::optional<base::Hash160> hash = wallet::DecodeAddress(payee.address);
        // The first address that fails ends the loop, so the result is never a partial output
        // list.
        if (!hash) return base::Fail(base::ErrorKind::Invalid, payee.decodeFailure);
        outputs.push_back({payee.amount, wallet::P2pkhLockingScript(*hash)});
    }
    // The data output carries zero value and always comes last. A report, for example, yields fee,
    // oracle, data.
    if (payload) outputs.push_back({0, wallet::DataOutputScript(base::Bytes(payload->begin(), payload->end()))});
    return outputs;
}

wallet::PaymentResult PayInOrder(std::initializer_list<Payee> payees, const std::string* payload = nullptr,
                                 const wallet::BeforeSending& beforeSending = {}) {
    const base::Result<std::vector<wallet::TxOutput>> outputs = OutputsInOrder(payees, payload);
    // A decode failure comes back as Refused with that payee's own message, the same status that
    // Refuse gives.
    if (!outputs.ok()) return wallet::NotPaid(wallet::PaymentStatus::Refused, outputs.message());
    // The lock is taken only after the outputs are built and is passed into PayOutputs, so the
    // wallet's work runs under the one process-wide wallet mutex.
    std::unique_lock<std::mutex> lock(wallet::WalletMutex());
    return wallet::PayOutputs(lock, *outputs, beforeSending);
}

base::Result<wallet::PaymentQuote> QuoteInOrder(std::initializer_list<Payee> payees, const std::string& payload) {
    const base::Result<std::vector<wallet::TxOutput>> outputs = OutputsInOrder(payees, &payload);
    // Unlike PayInOrder, a decode failure is passed up as the error itself rather than wrapped as
    // a refusal.
    if (!outputs.ok()) return outputs.error();
    std::unique_lock<std::mutex> lock(wallet::WalletMutex());
    return wallet::QuotePayment(lock, *outputs);
}

}  // namespace

wallet::PaymentResult PayArcadeEntry(const std::string& houseAddress, const std::string& potAddress,
                                     const wallet::BeforeSending& beforeSending) {
    // Pairing is checked before any address is decoded, so an unpaired wallet is reported even
    // when an address is also bad.
    if (!wallet::pairing::IsSatchelConnected()) return Refuse(kNotConnected);
    return PayInOrder({{houseAddress, kHouseShare, "arcade house address decode failed."},
                       {potAddress, kPotShare, "arcade pot address decode failed."}},
                      nullptr, beforeSending);
}

wallet::PaymentResult PayScoreRecord(const std::string& oracleAddress, const std::string& payload) {
    if (!wallet::pairing::IsSatchelConnected()) return Refuse(kNotConnected);
    // An empty payload is refused before any output is built.
    if (payload.empty()) return Refuse("empty arcade score payload.");
    return PayInOrder({{oracleAddress, kMarker, "arcade oracle decode failed."}}, &payload);
}

base::Result<wallet::PaymentQuote> QuoteScoreRecord(const std::string& oracleAddress, const std::string& payload) {
    // The quote runs neither the pairing check nor the empty-payload check; it only builds the
    // same outputs PayScoreRecord would send and prices them.
    return QuoteInOrder({{oracleAddress, kMarker, "arcade oracle decode failed."}}, payload);
}

wallet::PaymentResult PayReportFee(const std::string& payload) {
    if (!wallet::pairing::IsSatchelConnected()) return Refuse(kNotConnected);
    if (payload.empty()) return Refuse("empty report payload.");
    // Both addresses are read from the configuration on every call.
    const config::Config& config = config::GetConfig();
    return PayInOrder({{config.reportFeeAddress, kReportFee, "report fee address decode failed."},
                       {config.reportOracleAddress, kMarker, "report oracle decode failed."}},
                      &payload);
}

base::Result<wallet::PaymentQuote> QuoteReportFee(const std::string& payload) {
    const config::Config& config = config::GetConfig();
    // The payee list matches PayReportFee entry for entry, so the quote prices that same
    // transaction.
    return QuoteInOrder({{config.reportFeeAddress, kReportFee, "report fee address decode failed."},
                         {config.reportOracleAddress, kMarker, "report oracle decode failed."}},
                        payload);
}

}  // namespace arcade
