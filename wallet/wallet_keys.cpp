/*
 * Derives the wallet's keys along five-level paths from its mnemonic, caching the seed, the master
 * key and the key of a path's first four levels in WalletState. DeriveKey is the one route to a
 * key: EnsureMaster, then EnsureChain, then one DeriveChild for the last index, then the public
 * key and address. RefreshDerivedKeys, FindKeyForAddress, IsOwnHash and ReceiveAddresses all
 * derive through it. ReceiveAddresses also extends a cached address list up to the highest receive
 * index. A single-key wallet skips derivation and uses the receive fields already in its state.
 */
#include "wallet_keys.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/keys.h"
#include "wallet/mnemonic.h"

namespace wallet {
namespace {

// Each account constant carries the hardened bit; PathText strips it and appends an apostrophe, so
// kPurpose prints as "44'".
constexpr uint32_t kPurpose = 44 | kHardened, kCoinType = 236 | kHardened;
constexpr uint32_t kReceiveAccount = 1 | kHardened, kOrdinalsAccount = 5 | kHardened;
constexpr uint32_t kIdentityAccount = 100 | kHardened, kEncryptionAccount = 101 | kHardened;

// The seed is computed only while seedReady is false, and a seed failure returns without setting
// it. If the master key fails, WipeKeyCaches clears the seed and every derived cache, so the next
// call starts again from the mnemonic.
bool EnsureMaster(WalletState& w) {
    if (w.masterReady) return true;
    if (!w.seedReady) {
        if (!MnemonicSeed(w.mnemonic, w.seed)) return false;
        w.seedReady = true;
    }
    if (!MasterKeyFromSeed(w.seed.data(), w.seed.size(), w.master)) {
        WipeKeyCaches(w);
        return false;
    }
    w.masterReady = true;
    return true;
}

// The key of the first four levels of a path, kept until a path with other
// first levels comes. A derived key is never out of range, so its public key
// always exists.
bool EnsureChain(WalletState& w, const std::array<uint32_t, 4>& prefix) {
    // Reuse needs both chainReady and the same first four levels: receive indices 0 and 5 share
    // {44',236',1',0}, but the identity path replaces the cache. RefreshDerivedKeys alternates
    // receive, identity and ordinals paths, so each of its calls rebuilds the chain.
    if (w.chainReady && w.chainPath == prefix) return true;
    // Cleared before deriving so that a failed step cannot leave a stale chain marked ready.
    w.chainReady = false;
    if (!DerivePath(w.master, prefix, w.chain)) return false;
    const std::optional<PublicKeyBytes> pub = PublicKeyOf(w.chain.key.data());
    if (!pub) return false;
    w.chainPublicKey = *pub;
    w.chainPath = prefix;
    w.chainReady = true;
    return true;
}

}  // namespace

KeyPath ReceivePath(uint32_t index) { return {kPurpose, kCoinType, kReceiveAccount, 0, index}; }
KeyPath IdentityPath() { return {kPurpose, kCoinType, kIdentityAccount, 0, 0}; }
KeyPath EncryptionPath() { return {kPurpose, kCoinType, kEncryptionAccount, 0, 0}; }
KeyPath OrdinalsPath(uint32_t index) { return {kPurpose, kCoinType, kOrdinalsAccount, 0, index}; }

// For {44|H, 236|H, 1|H, 0, 3} the text is "m/44'/236'/1'/0/3".
std::string PathText(const KeyPath& path) {
    std::string text = "m";
    for (const uint32_t index : path) {
        text += "/" + std::to_string(index & ~kHardened);
        if (index & kHardened) text += "'";
    }
    return text;
}

// The outputs are cleared first, so any failure leaves them empty. Only path[4] is derived past
// the cached chain. The private key is moved into out only after the address exists.
bool DeriveKey(WalletState& wallet, const KeyPath& path, DerivedKey& out) {
    out.privateKey.Reset();
    out.publicKey.clear();
    out.address.clear();
    if (wallet.mnemonic.empty() || !EnsureMaster(wallet)) return false;
    if (!EnsureChain(wallet, {path[0], path[1], path[2], path[3]})) return false;
    ExtendedKey key;
    if (!DeriveChild(wallet.chain, wallet.chainPublicKey, path[4], key)) return false;
    const std::optional<PublicKeyBytes> pub = PublicKeyOf(key.key.data());
    if (!pub) return false;
    out.publicKey = base::HexEncode(pub->data(), pub->size());
    out.address = AddressFromPublicKey(out.publicKey);
    if (out.address.empty()) {
        out.publicKey.clear();
        return false;
    }
    out.privateKey = std::move(key.key);
    return true;
}

bool RefreshDerivedKeys(WalletState& wallet) {
    // A single-key wallet has nothing to derive; success only means an address is loaded.
    if (!wallet.hd) return !wallet.receiveAddress.empty();
    // Clamps S to R and writes it back; for example, show 7 with R 3 becomes 3.
    if (wallet.show > wallet.HighestReceiveIndex()) wallet.show = wallet.HighestReceiveIndex();

    DerivedKey receive, identity, ordinals;
    const bool receiveOk = DeriveKey(wallet, ReceivePath(wallet.show), receive);
    // Assigned even when derivation fails, so a failure empties the receive fields and Loaded()
    // becomes false. Of the identity key, only its public key and address are kept.
    wallet.receivePrivateKey = std::move(receive.privateKey);
    wallet.receivePublicKey = receive.publicKey;
    wallet.receiveAddress = receive.address;

    const bool identityOk = DeriveKey(wallet, IdentityPath(), identity);
    wallet.identityPublicKey = identity.publicKey;
    wallet.identityAddress = identity.address;

    // The ordinals address only serves the ordinals features; the wallet
    // works without it.
    DeriveKey(wallet, OrdinalsPath(wallet.OrdinalsIndex()), ordinals);
    wallet.ordinalsAddress = ordinals.address;
    return receiveOk && identityOk;
}

bool FindKeyForAddress(WalletState& wallet, const std::string& address, DerivedKey& out) {
    out.privateKey.Reset();
    out.publicKey.clear();
    out.address.clear();
    // An address that does not decode is rejected before any derivation.
    if (!DecodeAddress(address)) return false;
    if (!wallet.hd) {
        if (address != wallet.receiveAddress || wallet.receivePrivateKey.empty()) return false;
        out.privateKey = wallet.receivePrivateKey.Copy();  // the one key, lent to the caller
        out.publicKey = wallet.receivePublicKey;
        out.address = wallet.receiveAddress;
        return true;
    }
    const std::vector<std::string> receive = ReceiveAddresses(wallet);
    // Position i in the list is receive index i, so the key is derived again at ReceivePath(i). A
    // failed derivation returns false without trying the identity key.
    for (uint32_t i = 0; i < receive.size(); ++i) {
        if (receive[i] != address) continue;
        DerivedKey key;
        if (!DeriveKey(wallet, ReceivePath(i), key)) return false;
        out = std::move(key);
        return true;
    }
    DerivedKey identity;
    // The identity key is derived afresh here rather than read from identityAddress.
    if (DeriveKey(wallet, IdentityPath(), identity) && identity.address == address) {
        out = std::move(identity);
        return true;
    }
    return false;
}

bool IsOwnHash(WalletState& wallet, const base::Hash160& hash, const std::optional<base::Hash160>& extra,
               std::span<const SpendInput> coins) {
    // The cheapest checks come first; receive addresses 0..R are derived on demand, and only for
    // HD wallets.
    if (extra && *extra == hash) return true;
    for (const SpendInput& coin : coins)
        if (coin.ownerHash == hash) return true;
    if (DecodeAddress(wallet.receiveAddress) == hash) return true;
    if (!wallet.hd) return false;
    for (const std::string& address : ReceiveAddresses(wallet))
        if (DecodeAddress(address) == hash) return true;
    return DecodeAddress(wallet.identityAddress) == hash;
}

std::vector<std::string> ReceiveAddresses(WalletState& wallet) {
    if (!wallet.hd) return {};
    std::vector<std::string>& known = wallet.receiveAddresses;
    // Derivation resumes at the cached count, so only new indices cost a step; with 4 cached and R
    // = 6, indices 4..6 are derived. A failure stops the extension, so the list can be shorter
    // than R+1.
    for (uint32_t i = static_cast<uint32_t>(known.size()); i <= wallet.HighestReceiveIndex(); ++i) {
        DerivedKey key;
        if (!DeriveKey(wallet, ReceivePath(i), key)) break;
        known.push_back(key.address);
    }
    // The cache can hold more than R+1 entries after R drops, so only the first min(size, R+1) are
    // returned; for example, 10 cached with R = 6 gives 7.
    return {known.begin(), known.begin() + std::min<size_t>(known.size(), size_t{wallet.HighestReceiveIndex()} + 1)};
}

std::vector<std::string> WalletAddresses(WalletState& wallet) {
    if (!wallet.hd)
        return wallet.receiveAddress.empty() ? std::vector<std::string>{} : std::vector{wallet.receiveAddress};
    std::vector<std::string> addresses = ReceiveAddresses(wallet);
    // The identity address is appended only when it was derived.
    if (!wallet.identityAddress.empty()) addresses.push_back(wallet.identityAddress);
    return addresses;
}

}  // namespace wallet
