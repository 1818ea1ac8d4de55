/*
 * Derives the wallet's spendable balance from the cached coin list plus pending change, then
 * decides which figure to show and stores it. ComputeBalance only reads: it skips spent coins,
 * repeated outpoints and possible inscriptions. ShowBalance keeps expectedBalance, lastPaymentNs
 * and shownBalance on the wallet between calls, and writes the face file that ReadFaceBalance
 * reads back after a restart.
 */
#include "wallet/balance.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/hash.h"
#include "base/json_members.h"
#include "platform/files.h"
#include "wallet/base58.h"
#include "wallet/coin_cache.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/spendable.h"
#include "wallet/spent_set.h"

namespace wallet {
namespace {

// Satoshis of disagreement tolerated right after a payment before a reading is taken for explorer
// lag.
constexpr int64_t kLagMargin = 8000;
constexpr int64_t kLateRiseMargin = 1000000;
// The window after a payment during which a large rise is still distrusted.
constexpr int64_t kAfterPaymentNs = 45 * kNsPerSecond;

void WriteFace(const WalletState& wallet, int64_t sats) {
    // A negative figure means no figure; without an address, ReadFaceBalance could never match the
    // file.
    if (sats < 0 || wallet.receiveAddress.empty()) return;
    const std::string path = FaceFilePath(wallet);
    platform::MakeFolders(platform::ParentFolder(path));
    const nlohmann::json face = {{"address", wallet.receiveAddress}, {"sats", sats}};
    // A single-key wallet's address comes from its file as it stands; bytes
    // that are not UTF-8 must not stop the balance.
    platform::WriteFileAtomically(path, face.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), 0644);
}

}  // namespace

int64_t ComputeBalance(WalletState& wallet) {
    const std::string& address = wallet.receiveAddress;
    const int64_t now = MonotonicNs();
    OutpointSet counted;
    int64_t sum = 0;
    // The same outpoint may appear both in the cache and in pending change; counted keeps it from
    // adding twice.
    auto count = [&](const Utxo& utxo) {
        if (IsSpent(wallet, utxo.txid, utxo.vout) || counted.Contains(utxo.txid, utxo.vout) ||
            IsPossibleInscription(wallet, utxo.txid, utxo.vout, utxo.value, address, now))
            return;
        counted.Add(utxo.txid, utxo.vout);
        // Saturates instead of overflowing: with sum at INT64_MAX - 5, a 10-satoshi coin gives
        // INT64_MAX.
        sum = utxo.value > INT64_MAX - sum ? INT64_MAX : sum + utxo.value;
    };
    const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
    const bool fetched = entry && entry->fetched;
    if (fetched)
        for (const Utxo& utxo : entry->utxos) count(utxo);
    if (const std::optional<base::Hash160> own = DecodeAddress(address))
        for (const PendingChange& change : wallet.pendingChange)
            if (change.ownerHash == *own) count(change.utxo);
    // A fetched empty list gives 0 and unfetched pending change gives its sum; only an unfetched
    // entry with nothing counted gives -1.
    return !fetched && sum == 0 ? -1 : sum;
}

int64_t ShowBalance(WalletState& wallet, int64_t balance, int64_t paid, int64_t nowNs) {
    // -1 passes through, leaving the shown and expected figures and the face file unchanged.
    if (balance < 0) return balance;
    int64_t shown = balance;
    const int64_t last = wallet.shownBalance;
    // With no earlier shown figure, the computed balance is shown as it is.
    if (last >= 0) {
        if (paid >= 1) {
            const int64_t expected = std::max<int64_t>(last - paid, 0);
            wallet.expectedBalance = expected;
            wallet.lastPaymentNs = nowNs;
            // Example: last 100000 and paid 30000 give expected 70000. Readings from 62000 to
            // 108000 are shown as read, while 50000 or 110000 show 70000.
            if (balance < expected - kLagMargin || balance > last + kLagMargin) shown = expected;
        } else if (wallet.expectedBalance >= 0 && nowNs - wallet.lastPaymentNs < kAfterPaymentNs &&
                   balance > wallet.expectedBalance + kLateRiseMargin) {
            // This function only ever sets expectedBalance, so the 45-second window alone ends
            // this hold.
            shown = wallet.expectedBalance;
        }
    }
    wallet.shownBalance = shown;
    WriteFace(wallet, shown);
    return shown;
}

std::string FaceFilePath(const WalletState& wallet) {
    return pairing::DataFolder() + "/tx_hist/" + WalletName(wallet) + "_face.json";
}

int64_t ReadFaceBalance(const WalletState& wallet) {
    const nlohmann::json face = pairing::ReadJsonFile(FaceFilePath(wallet));
    // Matching the address keeps an old figure from showing after the receive address changed.
    if (!face.is_object() || base::StringMember(face, "address") != wallet.receiveAddress ||
        wallet.receiveAddress.empty())
        return -1;
    const auto sats = face.find("sats");
    // A missing, non-integer or negative sats gives -1.
    if (sats == face.end() || !sats->is_number_integer() || sats->get<int64_t>() < 0) return -1;
    return sats->get<int64_t>();
}

}  // namespace wallet
