#include "wallet/pay.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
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
#include "wallet/wipe.h"

namespace wallet {
namespace {

constexpr int kPasses = 3;

constexpr const char* kNoWallet = "error: no Orbweave Satchel wallet. Use satchel create first.";
constexpr const char* kNeedHd = "error: need an HD Satchel wallet.";
constexpr const char* kAddressDecodeFailed = "error: satchel address decode failed.";
constexpr const char* kNoCoins = "error: you have 0 in your Satchel wallet.";
constexpr const char* kSigningFailed = "error: signing failed.";
constexpr const char* kFailedAfterRetry = "error: broadcast failed after retry.";

// The transaction one pass built and sent.
struct Pass {
    std::vector<SpendInput> inputs;
    std::vector<TxOutput> outputs;
    std::string txid;
    int64_t paid = 0;  // what leaves the wallet: the requested outputs and the fee

    Pass() = default;
    Pass(Pass&&) = default;
    Pass& operator=(Pass&&) = default;  // callers wipe the keys being replaced first
    ~Pass() { WipeKeys(); }
    void WipeKeys() {
        for (SpendInput& input : inputs) WipeString(input.privateKey);
    }
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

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
std::string Paid(WalletState& wallet, const Pass& pass, std::string line) {
    ShowBalance(wallet, ComputeBalance(wallet), pass.paid, MonotonicNs());
    return line;
}

// The network has `pass`'s transaction although its broadcast was not
// reported as accepted: it is booked as any other payment.
std::string FinishKnown(WalletState& wallet, const Pass& pass, const base::Hash160& changeHash) {
    if (!base::IsHexTxid(pass.txid)) return {};
    const std::string txid = base::LowerAscii(pass.txid);
    wallet.lastBroadcastTxid = txid;
    if (!pass.inputs.empty())
        RecordSpend(wallet, pass.inputs, pass.outputs, txid, changeHash);
    else
        LearnOwnOutputs(wallet, txid);
    return Paid(wallet, pass, "success: " + txid);
}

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

std::string PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested) {
    WalletState& wallet = ProcessWallet();
    if (!LoadWallet(wallet)) return kNoWallet;
    if (!wallet.hd) return kNeedHd;
    const std::optional<base::Hash160> changeHash = DecodeAddress(wallet.receiveAddress);
    if (!changeHash) return kAddressDecodeFailed;

    Pass previous;
    for (int p = 0; p < kPasses; ++p) {
        const std::string refreshError = RefreshUtxoCache(lock);
        if (!refreshError.empty()) return "error: " + refreshError;

        Pass pass;
        std::string gatherError;
        pass.inputs = GatherSpendableCoins(wallet, &gatherError);
        if (pass.inputs.empty()) {
            if (IsTxKnown(previous.txid)) return FinishKnown(wallet, previous, *changeHash);
            return gatherError.empty() ? kNoCoins : std::string(kNoCoins) + " (" + gatherError + ")";
        }
        const BuildResult built = BuildTransaction(pass.inputs, pass.outputs, *changeHash, requested);
        if (!built.ok) {
            if (IsTxKnown(previous.txid)) return FinishKnown(wallet, previous, *changeHash);
            if (p >= kPasses - 1) return "error: " + built.error;
            continue;
        }
        pass.paid = Total(requested) + built.fee;
        if (!SignAll(wallet, pass, *changeHash)) return kSigningFailed;

        const std::string result = BroadcastTransaction(wallet, pass.inputs, pass.outputs, *changeHash, &pass.txid);
        if (result.rfind("success", 0) == 0) return Paid(wallet, pass, result);
        if (base::IsHexTxid(pass.txid) && IsTxKnown(pass.txid)) return FinishKnown(wallet, pass, *changeHash);
        if (Contains(result, "mempool-conflict")) {
            // The explorer still lists coins that a transaction it has not
            // indexed yet spends; they are never offered again.
            MarkInputsSpent(wallet, pass);
            SaveSpentSet(wallet);
        } else if (Contains(result, "Missing inputs") || Contains(result, "missing inputs") ||
                   Contains(result, "missingorspent")) {
            MarkInputsSpent(wallet, pass);
            ForgetSnapshots(wallet);
        } else {
            return result;
        }
        previous.WipeKeys();
        previous = std::move(pass);
        pass.inputs.clear();
    }
    if (IsTxKnown(previous.txid)) return FinishKnown(wallet, previous, *changeHash);
    return kFailedAfterRetry;
}

}  // namespace wallet
