/*
 * Collects the coins a payment may spend. It walks each cached coin list address by address, then
 * the wallet's pending change, and drops any coin that is spent, may hold an inscription, is
 * reserved by a listing or an offer, or was already taken. A Gathering object holds the state of
 * one call: the wallet, one clock reading used for every freshness check, the coins so far and the
 * outpoints already taken. Cached addresses go first, so a coin found in a cache removes its
 * pending change entry before OfferPending runs. When nothing is found, the wallet's own outputs
 * are learnt and the pending change is offered again.
 */
#include "wallet/spendable.h"

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/coin_cache.h"
#include "wallet/outpoint.h"
#include "wallet/own_outputs.h"
#include "wallet/pairing/listing_reserves.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_keys.h"

namespace wallet {
namespace {

// A snapshot counts as fresh for 20 seconds after it was fetched, and a wallet-wide stale mark
// distrusts all snapshots for the same span.
constexpr int64_t kSnapshotFreshNs = 20 * kNsPerSecond;

// Returns the first snapshot of the address fetched less than 20 s before nowNs, for example one
// fetched at 5 s is fresh at 24 s and stale at 25 s; the pointer stays valid only while
// wallet.ordinalsSnapshots is unchanged.
const OrdinalsSnapshot* FreshSnapshot(const WalletState& wallet, const std::string& address, int64_t nowNs) {
    for (const OrdinalsSnapshot& snapshot : wallet.ordinalsSnapshots)
        if (snapshot.address == address && nowNs - snapshot.fetchedAtNs < kSnapshotFreshNs) return &snapshot;
    return nullptr;
}

struct Gathering {
    explicit Gathering(WalletState& w) : wallet(w) {}

    WalletState& wallet;
    // One clock reading for the whole gathering, so every snapshot check in a call judges
    // freshness at the same instant.
    int64_t now = MonotonicNs();
    std::vector<SpendInput> coins;
    // Outpoints already added, so a coin reached both through a cache and through pending change
    // is returned once.
    OutpointSet taken;

    // Adds the coin unless a rule holds it back; true when added.
    bool Offer(const Utxo& utxo, const std::string& ownerAddress, const base::Hash160& ownerHash,
               const SecretKey& privateKey, const std::string& publicKey) {
        if (!base::IsHexTxid(utxo.txid) || IsSpent(wallet, utxo.txid, utxo.vout)) return false;
        if (IsPossibleInscription(wallet, utxo.txid, utxo.vout, utxo.value, ownerAddress, now)) return false;
        if (pairing::IsListedCoin(utxo.txid, utxo.vout) || pairing::IsOfferedCoin(utxo.txid, utxo.vout)) return false;
        // The outpoint is recorded only after it passes every other rule, so the first offer of a
        // coin wins and any later offer of it returns false.
        if (taken.Contains(utxo.txid, utxo.vout)) return false;
        taken.Add(utxo.txid, utxo.vout);
        SpendInput coin;
        coin.txid = utxo.txid;
        coin.vout = utxo.vout;
        coin.value = utxo.value;
        coin.privateKey = privateKey.Copy();  // each coin of an address carries its key
        coin.publicKey = publicKey;
        coin.ownerHash = ownerHash;
        coins.push_back(std::move(coin));
        return true;
    }

    void OfferAddress(const std::string& address, const SecretKey& privateKey, const std::string& publicKey) {
        const UtxoCacheEntry* entry = FindCacheEntry(wallet, address);
        const std::optional<base::Hash160> owner = DecodeAddress(address);
        // An address without a fetched cache entry, or one that does not decode to a hash, offers
        // no coins.
        if (!entry || !entry->fetched || !owner) return;
        for (const Utxo& utxo : entry->utxos) {
            // A pending change entry is erased only when its coin was actually added; a held-back
            // coin keeps its pending entry.
            if (!Offer(utxo, address, *owner, privateKey, publicKey)) continue;
            // The cache carries this coin now; its pending entry is no longer needed.
            std::erase_if(wallet.pendingChange, [&](const PendingChange& change) {
                return SameOutpoint(change.utxo.txid, change.utxo.vout, utxo.txid, utxo.vout);
            });
        }
    }

    void OfferPending() {
        // The owner address is rebuilt from the stored hash so that the owner's own snapshot is
        // used; the public key is blanked with an empty private key so both fall back together to
        // the current receive key.
        for (const PendingChange& change : wallet.pendingChange)
            Offer(change.utxo, EncodeAddress(0x00, change.ownerHash), change.ownerHash, change.privateKey,
                  change.privateKey.empty() ? std::string() : change.publicKey);
    }
};

}  // namespace

bool IsPossibleInscription(const WalletState& wallet, const std::string& txid, uint32_t vout, int64_t value,
                           const std::string& ownerAddress, int64_t nowNs) {
    // While a wallet-wide stale mark is under 20 s old, snapshots are ignored and only the value
    // decides: a 1-satoshi coin is held back, a 546-satoshi coin is not.
    if (wallet.snapshotsStaleNs != 0 && nowNs - wallet.snapshotsStaleNs < kSnapshotFreshNs) return value == 1;
    if (!ownerAddress.empty()) {
        const OrdinalsSnapshot* snapshot = FreshSnapshot(wallet, ownerAddress, nowNs);
        if (!snapshot) return value == 1;
        // A complete fresh snapshot holds back only the coins it lists; an incomplete one also
        // holds back every unlisted 1-satoshi coin.
        return ContainsOutpoint(snapshot->outpoints, txid, vout) || (!snapshot->complete && value == 1);
    }
    // With no owner known, any snapshot listing the outpoint holds it back, fresh or not, whatever
    // its value.
    for (const OrdinalsSnapshot& snapshot : wallet.ordinalsSnapshots)
        if (ContainsOutpoint(snapshot.outpoints, txid, vout)) return true;
    return false;
}

std::vector<SpendInput> GatherSpendableCoins(WalletState& wallet) {
    Gathering g(wallet);
    if (!wallet.mnemonic.empty()) {
        const std::vector<std::string> receive = ReceiveAddresses(wallet);
        for (uint32_t i = 0; i < receive.size(); ++i) {
            // Only an address with listed coins needs its key pair.
            const UtxoCacheEntry* entry = FindCacheEntry(wallet, receive[i]);
            if (!entry || !entry->fetched || entry->utxos.empty()) continue;
            DerivedKey key;
            // The derived address is offered, not receive[i]; an address whose key fails to derive
            // is skipped.
            if (DeriveKey(wallet, ReceivePath(i), key)) g.OfferAddress(key.address, key.privateKey, key.publicKey);
        }
        DerivedKey identity;
        // The identity address is offered after the receive addresses; OfferAddress itself skips
        // it when it has no fetched cache entry.
        if (DeriveKey(wallet, IdentityPath(), identity))
            g.OfferAddress(identity.address, identity.privateKey, identity.publicKey);
    } else {
        g.OfferAddress(wallet.receiveAddress, wallet.receivePrivateKey, wallet.receivePublicKey);
    }
    // Pending change comes last, after the cache walks have erased the entries their lists now
    // carry.
    g.OfferPending();

    if (g.coins.empty()) {
        // The explorer may not list the change of a payment made seconds ago.
        if (LearnOwnOutputs(wallet, wallet.lastRecordedSpendTxid) == 0)
            LearnOwnOutputs(wallet, wallet.lastBroadcastTxid);
        g.OfferPending();
    }
    return std::move(g.coins);
}

}  // namespace wallet
