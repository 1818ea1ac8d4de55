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
#include "wallet/fee_policy.h"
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
    const int64_t writtenAt = UnixSeconds();
    for (const SpendInput& input : pass.inputs) AddSpent(wallet, input.txid, input.vout, pass.txid, writtenAt);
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

namespace {

// What every payment starts from: the wallet loaded, its change destination
// and the fee rate.
struct Setup {
    base::Hash160 changeHash{};
    FeeRate rate;
};

// The wallet's own checks; a wallet that passes them may be paid from.
base::Result<base::Hash160> ChangeDestination(WalletState& wallet) {
    if (!LoadWallet(wallet)) return base::Fail(base::ErrorKind::NotFound, kNoWallet);
    if (!wallet.hd) return base::Fail(base::ErrorKind::Refused, kNeedHd);
    const std::optional<base::Hash160> changeHash = DecodeAddress(wallet.receiveAddress);
    if (!changeHash) return base::Fail(base::ErrorKind::Failed, kAddressDecodeFailed);
    return *changeHash;
}

base::Result<Setup> Prepare(std::unique_lock<std::mutex>& lock) {
    WalletState& wallet = ProcessWallet();
    if (const base::Result<base::Hash160> checked = ChangeDestination(wallet); !checked.ok()) return checked.error();
    // The policy may have to be fetched: not while the wallet is held (and
    // the wallet is checked again after).
    lock.unlock();
    const FeeRate rate = CurrentFeeRate();
    lock.lock();
    const base::Result<base::Hash160> changeHash = ChangeDestination(wallet);
    if (!changeHash.ok()) return changeHash.error();
    return Setup{*changeHash, rate};
}

std::string NoCoins(WalletState& wallet) {
    const std::string why = CoinListError(wallet);
    return why.empty() ? kNoCoins : std::string(kNoCoins) + " (" + why + ")";
}

// A payment that may have reached the network: its coins are set aside under
// its txid (the spent set's settling gives them back if the network never
// takes it), and the person is told it may still go through.
PaymentResult Pending(WalletState& wallet, const Pass& pass, const std::string& why) {
    MarkInputsSpent(wallet, pass);
    SaveSpentSet(wallet);
    return {PaymentStatus::Pending, pass.txid,
            "payment " + pass.txid + " was sent but no service confirmed it (" + why +
                "). It may still go through: its coins stay set aside, and the next wallet refresh settles it "
                "within ten minutes. Do not pay again before then."};
}

}  // namespace

PaymentResult PayOutputs(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested,
                         const BeforeSending& beforeSending) {
    const base::Result<Setup> setup = Prepare(lock);
    if (!setup.ok()) return NotPaid(PaymentStatus::Refused, setup.message());
    const base::Hash160& changeHash = setup->changeHash;
    WalletState& wallet = ProcessWallet();

    Pass previous;
    for (int p = 0; p < kPasses; ++p) {
        const base::Result<void> refreshed = RefreshUtxoCache(lock);
        if (!refreshed.ok()) return NotPaid(PaymentStatus::Refused, refreshed.message());

        Pass pass;
        pass.inputs = GatherSpendableCoins(wallet);
        if (pass.inputs.empty()) {
            if (Known(previous)) return FinishKnown(wallet, previous, changeHash);
            return NotPaid(PaymentStatus::Refused, NoCoins(wallet));
        }
        const base::Result<int64_t> fee =
            BuildTransaction(pass.inputs, pass.outputs, changeHash, requested, setup->rate);
        if (!fee.ok()) {
            if (Known(previous)) return FinishKnown(wallet, previous, changeHash);
            if (p >= kPasses - 1) return NotPaid(PaymentStatus::Refused, fee.message());
            continue;
        }
        pass.paid = Total(requested) + *fee;
        if (!SignAll(wallet, pass, changeHash)) return NotPaid(PaymentStatus::Failed, kSigningFailed);
        if (beforeSending) beforeSending(TransactionId(SerializeTransaction(pass.inputs, pass.outputs)));

        const BroadcastResult sent = BroadcastTransaction(wallet, pass.inputs, pass.outputs, changeHash);
        pass.txid = sent.txid;
        if (sent.outcome == BroadcastOutcome::Sent) return Paid(wallet, pass, sent.txid);
        if (sent.outcome == BroadcastOutcome::Pending) return Pending(wallet, pass, sent.detail);
        if (Known(pass)) return FinishKnown(wallet, pass, changeHash);
        if (sent.outcome == BroadcastOutcome::Conflict) {
            // The explorer still lists coins that a transaction it has not
            // indexed yet spends; they are not offered again unless the
            // settling finds them unspent ten minutes on.
            MarkInputsSpent(wallet, pass);
            SaveSpentSet(wallet);
        } else if (sent.outcome == BroadcastOutcome::MissingInputs) {
            MarkInputsSpent(wallet, pass);
            SaveSpentSet(wallet);
            ForgetSnapshots(wallet);
        } else {
            return NotPaid(PaymentStatus::Failed, sent.detail);
        }
        // Every service refused this transaction: none of them holds it, so
        // the next pass may pay with other coins.
        previous = std::move(pass);
        pass.inputs.clear();
    }
    if (Known(previous)) return FinishKnown(wallet, previous, changeHash);
    return NotPaid(PaymentStatus::Failed, kFailedAfterRetry);
}

base::Result<PaymentQuote> QuotePayment(std::unique_lock<std::mutex>& lock, const std::vector<TxOutput>& requested) {
    const base::Result<Setup> setup = Prepare(lock);
    if (!setup.ok()) return setup.error();
    const base::Result<void> refreshed = RefreshUtxoCache(lock);
    if (!refreshed.ok()) return refreshed.error();
    WalletState& wallet = ProcessWallet();
    std::vector<SpendInput> coins = GatherSpendableCoins(wallet);
    if (coins.empty()) return base::Fail(base::ErrorKind::Refused, NoCoins(wallet));
    std::vector<TxOutput> outputs;
    const base::Result<int64_t> fee = BuildTransaction(coins, outputs, setup->changeHash, requested, setup->rate);
    if (!fee.ok()) return fee.error();
    return PaymentQuote{*fee, Total(requested) + *fee};
}

}  // namespace wallet
