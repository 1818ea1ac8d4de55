#include "wallet/pay.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "base/text.h"
#include "wallet/balance.h"
#include "wallet/base58.h"
#include "wallet/broadcast.h"
#include "wallet/coin_cache.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/spendable.h"
#include "wallet/spent_set.h"
#include "wallet/tx_builder.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

constexpr int kPasses = 3;

constexpr const char* kNoWallet = "no Orbweave Satchel wallet. Use satchel create first.";
constexpr const char* kNeedHd = "need an HD Satchel wallet.";
constexpr const char* kAddressDecodeFailed = "satchel address decode failed.";
constexpr const char* kNoCoins = "you have 0 in your Satchel wallet.";
constexpr const char* kSigningFailed = "signing failed.";
constexpr const char* kFailedAfterRetry = "broadcast failed after retry.";

// The transaction one pass built and sent.
struct Pass {
    std::vector<SpendInput> inputs;
    std::vector<TxOutput> outputs;
    std::string txid;
    int64_t paid = 0;  // what leaves the wallet: the requested outputs and the fee
};

int64_t Total(const std::vector<TxOutput>& outputs) {
    int64_t total = 0;
    for (const TxOutput& o : outputs) total += o.amount;
    return total;
}

bool SignAll(WalletState& wallet, Pass& pass, const base::Hash160& changeHash) {
    for (size_t i = 0; i < pass.inputs.size(); ++i) {
        const SpendInput& coin = pass.inputs[i];
        const bool ok =
            coin.privateKey.empty()
                ? SignInput(pass.inputs, i, pass.outputs, changeHash, wallet.receivePrivateKey, wallet.receivePublicKey)
                : SignInput(pass.inputs, i, pass.outputs, coin.ownerHash, coin.privateKey, coin.publicKey);
        if (!ok) return false;
    }
    return true;
}

// A payment that went out: the balance the wallet shows follows it at once.
PaymentResult Paid(WalletState& wallet, const Pass& pass, const std::string& txid) {
    ShowBalance(wallet, ComputeBalance(wallet), pass.paid, MonotonicNs());
    return PaidWith(txid);
}

// The network has `pass`'s transaction although its broadcast was not
// reported as accepted: it is booked as any other payment.
PaymentResult FinishKnown(WalletState& wallet, const Pass& pass, const base::Hash160& changeHash) {
    const std::string txid = base::LowerAscii(pass.txid);
    wallet.lastBroadcastTxid = txid;
    if (!pass.inputs.empty())
        RecordSpend(wallet, pass.inputs, pass.outputs, txid, changeHash);
    else
        LearnOwnOutputs(wallet, txid);
    return Paid(wallet, pass, txid);
}

// The earlier pass's transaction reached the network after all.
bool Known(const Pass& pass) { return base::IsHexTxid(pass.txid) && IsTxKnown(pass.txid); }

void MarkInputsSpent(WalletState& wallet, const Pass& pass) {
    for (const SpendInput& input : pass.inputs) AddSpent(wallet, input.txid, input.vout);
    DropSpentFromCache(wallet);
}

// The snapshots of the wallet's addresses may no longer match the chain;
// until the ordinals features list them again, every 1-satoshi coin there
// is held back.
void ForgetSnapshots(WalletState& wallet) {
    const std::vector<std::string> addresses = WalletAddresses(wallet);
    std::erase_if(wallet.ordinalsSnapshots, [&](const OrdinalsSnapshot& s) {
        return std::find(addresses.begin(), addresses.end(), s.address) != addresses.end();
    });
}

}  // namespace

std::string PaymentLine(const PaymentResult& result) {
    return result.paid() ? "success: " + result.txid : "error: " + result.detail;
}

PaymentResult PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested) {
    WalletState& wallet = ProcessWallet();
    if (!LoadWallet(wallet)) return NotPaid(PaymentStatus::Refused, kNoWallet);
    if (!wallet.hd) return NotPaid(PaymentStatus::Refused, kNeedHd);
    const std::optional<base::Hash160> changeHash = DecodeAddress(wallet.receiveAddress);
    if (!changeHash) return NotPaid(PaymentStatus::Refused, kAddressDecodeFailed);

    Pass previous;
    for (int p = 0; p < kPasses; ++p) {
        const base::Result<void> refreshed = RefreshUtxoCache(lock);
        if (!refreshed.ok()) return NotPaid(PaymentStatus::Refused, refreshed.message());

        Pass pass;
        pass.inputs = GatherSpendableCoins(wallet);
        if (pass.inputs.empty()) {
            if (Known(previous)) return FinishKnown(wallet, previous, *changeHash);
            const std::string why = CoinListError(wallet);
            return NotPaid(PaymentStatus::Refused, why.empty() ? kNoCoins : std::string(kNoCoins) + " (" + why + ")");
        }
        const base::Result<int64_t> fee = BuildTransaction(pass.inputs, pass.outputs, *changeHash, requested);
        if (!fee.ok()) {
            if (Known(previous)) return FinishKnown(wallet, previous, *changeHash);
            if (p >= kPasses - 1) return NotPaid(PaymentStatus::Refused, fee.message());
            continue;
        }
        pass.paid = Total(requested) + *fee;
        if (!SignAll(wallet, pass, *changeHash)) return NotPaid(PaymentStatus::Failed, kSigningFailed);

        const BroadcastResult sent = BroadcastTransaction(wallet, pass.inputs, pass.outputs, *changeHash);
        pass.txid = sent.txid;
        if (sent.outcome == BroadcastOutcome::Sent) return Paid(wallet, pass, sent.txid);
        if (Known(pass)) return FinishKnown(wallet, pass, *changeHash);
        if (sent.outcome == BroadcastOutcome::Conflict) {
            // The explorer still lists coins that a transaction it has not
            // indexed yet spends; they are never offered again.
            MarkInputsSpent(wallet, pass);
            SaveSpentSet(wallet);
        } else if (sent.outcome == BroadcastOutcome::MissingInputs) {
            MarkInputsSpent(wallet, pass);
            ForgetSnapshots(wallet);
        } else {
            return NotPaid(PaymentStatus::Failed, sent.detail);
        }
        previous = std::move(pass);
        pass.inputs.clear();
    }
    if (Known(previous)) return FinishKnown(wallet, previous, *changeHash);
    return NotPaid(PaymentStatus::Failed, kFailedAfterRetry);
}

}  // namespace wallet
