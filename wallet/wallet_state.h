// The wallet held in memory: what the wallet file gave, the keys derived from
// it, and the coin bookkeeping of payments. One process-wide instance guarded
// by the wallet mutex; lock order: own keys, then wallet, then registry.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/hash.h"
#include "wallet/hash.h"
#include "wallet/hd_key.h"
#include "wallet/keys.h"
#include "wallet/secret_key.h"

namespace wallet {

// An inscription the wallet holds (carried through load and save for Satchel).
struct OwnedInscription {
    std::string origin, txid;
    uint32_t vout = 0;
    std::string type, address, name, icon;
    bool hidden = false;
    bool created = false;
};

// An address-book entry.
struct Contact {
    std::string dest, note;
};

// One unspent output as the explorer lists it; txid in display order.
struct Utxo {
    std::string txid;
    uint32_t vout = 0;
    int64_t value = 0;
};

struct UtxoCacheEntry {
    std::string address;
    std::vector<Utxo> utxos;
    int64_t fetchedAtNs = 0;  // monotonic clock
    bool fetched = false;
    // The explorer's own list as last fetched whole (confirmed and
    // unconfirmed), spent coins included: what the network says is unspent.
    std::vector<Utxo> listed = {};
    bool listedWhole = false;
};

// An output of the wallet's own broadcast transaction that pays the wallet.
struct PendingChange {
    Utxo utxo;
    base::Hash160 ownerHash{};
    SecretKey privateKey;  // empty: the wallet's current receive key
    std::string publicKey;
};

// The outpoints of one address that hold inscriptions, as the ordinals
// features last listed them; coin gathering only reads it.
struct OrdinalsSnapshot {
    std::string address;
    std::unordered_set<std::string> outpoints;  // outpoint keys "txid:vout"
    bool complete = false;
    int64_t fetchedAtNs = 0;  // monotonic clock
};

// Why an outpoint is in the spent set: the wallet's transaction that spends
// it and when that was written (Unix seconds).
struct SpentMark {
    std::string spender;  // empty for marks from files of older builds
    int64_t writtenAt = 0;
};

inline constexpr size_t kRecvCounters = 6;
inline constexpr size_t kReceiveCounter = 1;   // R: highest receive index in use
inline constexpr size_t kOrdinalsCounter = 5;  // K: the ordinals index

struct WalletState {
    // From the wallet file.
    std::string boundWalletId;
    bool hd = false;
    bool backup = false;
    std::string mnemonic;                        // secret
    std::array<uint32_t, kRecvCounters> recv{};  // "recv"
    uint32_t show = 0;                           // S, 0 <= S <= R
    std::string paymail;                         // alias, the local part only
    std::string ordAvatar;
    std::vector<OwnedInscription> ordOwned;
    std::vector<Contact> contacts;

    // Derived (or, for a single-key wallet, read from the file).
    SecretKey receivePrivateKey;
    std::string receivePublicKey, receiveAddress;
    std::string identityPublicKey, identityAddress;
    std::string ordinalsAddress;

    // Filled by the first derivation after a load; wiped on every reset.
    Hash512 seed{};
    bool seedReady = false;
    ExtendedKey master;
    bool masterReady = false;
    // The key of the first four levels of the path last derived, with its
    // public key: the receive keys 0..R share it, so each of them costs one
    // step. It goes with the master.
    ExtendedKey chain;
    PublicKeyBytes chainPublicKey{};
    std::array<uint32_t, 4> chainPath{};
    bool chainReady = false;
    // Receive addresses 0, 1, ... as far as derived; they go with the master.
    std::vector<std::string> receiveAddresses;

    // Coin bookkeeping of payments (kept by the coin and pay code).
    std::vector<UtxoCacheEntry> utxoCache;
    std::string lastFetchError;                        // the text of the last coin list fetch that failed
    std::unordered_map<std::string, SpentMark> spent;  // outpoint keys "txid:vout", both byte orders
    std::vector<PendingChange> pendingChange;
    std::string lastRecordedSpendTxid;
    std::string lastBroadcastTxid;  // survives an unload
    int64_t shownBalance = -1;      // L
    int64_t expectedBalance = -1;   // E
    int64_t lastPaymentNs = 0;
    std::vector<OrdinalsSnapshot> ordinalsSnapshots;
    int64_t snapshotsStaleNs = 0;  // when the ordinals features last marked the snapshots stale; 0: never

    uint32_t HighestReceiveIndex() const { return recv[kReceiveCounter]; }
    uint32_t OrdinalsIndex() const { return recv[kOrdinalsCounter]; }
    // A wallet is loaded once its receive key and address are in memory.
    bool Loaded() const { return !receivePrivateKey.empty() && !receiveAddress.empty(); }
};

// The process's wallet and its mutex. Hold WalletMutex() for every use of
// ProcessWallet().
std::mutex& WalletMutex();
WalletState& ProcessWallet();

// Wipes the seed, master and chain caches (and forgets the addresses derived
// from them).
void WipeKeyCaches(WalletState& wallet);

}  // namespace wallet
