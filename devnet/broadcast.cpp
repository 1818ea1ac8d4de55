#include "devnet/broadcast.h"

#include <chrono>
#include <optional>
#include <thread>

#include "base/hash.h"
#include "wallet/transaction.h"

namespace devnet {
namespace {

// A well-formed id that is never the transaction's: its bytes hashed once
// instead of twice.
std::string OtherTxid(const base::Bytes& raw) {
    const base::Hash256 hash = base::Sha256(raw.data(), raw.size());
    return base::HexEncode(hash.data(), hash.size());
}

}  // namespace

SubmitResult Broadcast(Service& service, const std::string& path, const base::Bytes& raw) {
    const std::optional<Fault> fault = TakeFault(service.faults, path, FaultStage::Broadcast);
    if (fault && fault->kind == FaultKind::MissingInputs) {
        return {Verdict::MissingInputs, wallet::TransactionId(raw), "Missing inputs"};
    }
    SubmitResult result = SubmitTransaction(service.store, raw, service.settings.minFeePerKb);
    if (!fault) return result;
    if (fault->kind == FaultKind::WrongTxid) result.txid = OtherTxid(raw);
    // The ledger has written the transaction already: a client that gives up
    // now has paid without knowing it.
    if (fault->kind == FaultKind::AcceptThenDrop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    }
    return result;
}

}  // namespace devnet
