/*
 * Derives the identity and encryption keys from the connected HD wallet and puts them to use: the
 * identity key makes compact r||s signatures, and the encryption pair is cached per alias.
 * DeriveConnectedKey is the one path to the wallet here, and it holds the wallet mutex only for
 * the load and the derivation. OwnEncryptionKeys holds its own mutex for the whole call and takes
 * the wallet mutex inside it, so the lock order is own keys first, then wallet.
 */
#include "identity.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/key_directory.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"

namespace wallet::pairing {
namespace {

constexpr const char* kNotConnected = "Satchel HD wallet not connected";

// Cache of the encryption pair derived for `alias`; the three fields are filled together and
// cleared together by Clear.
struct OwnKeys {
    std::mutex mutex;
    std::string alias, publicKeyHex;
    SecretKey privateKey;

    void Clear() {
        alias.clear();
        publicKeyHex.clear();
        privateKey.Reset();
    }
};

OwnKeys& TheOwnKeys() {
    static OwnKeys keys;
    return keys;
}

// Derives the key of `path` from the connected HD wallet, or says why not.
bool DeriveConnectedKey(const KeyPath& path, DerivedKey& key, std::string* error, const char* deriveError) {
    // std::mutex is not recursive, so a caller that already holds the wallet mutex would deadlock
    // here.
    std::lock_guard<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    // A wallet that cannot be loaded or is not HD reports "not connected"; a failed derivation
    // reports the caller's own deriveError.
    if (!LoadWallet(wallet) || !wallet.hd) {
        *error = kNotConnected;
        return false;
    }
    if (wallet.mnemonic.empty() || !DeriveKey(wallet, path, key) || key.privateKey.empty() || key.publicKey.empty()) {
        *error = deriveError;
        return false;
    }
    return true;
}

std::optional<RawSignature> SignOver(const SecretKey& privateKey, const std::optional<base::Hash256>& digest) {
    // An absent digest yields no signature, which lets SignWithIdentityKey fall back to the next
    // digest.
    if (!digest) return std::nullopt;
    return SignDigestRaw(privateKey, *digest);
}

}  // namespace

base::Result<IdentitySignature> IdentitySign(const std::string& message) {
    DerivedKey key;
    std::string error;
    if (!DeriveConnectedKey(IdentityPath(), key, &error, "could not derive Satchel identity key"))
        return base::Fail(base::ErrorKind::Refused, error);
    base::Result<IdentitySignature> signature = SignWithIdentityKey(key.privateKey, message);
    // The private key is reset straight after signing, whether or not signing succeeded.
    key.privateKey.Reset();
    // Any signing failure becomes Failed with a fixed message; the inner message is not passed on.
    if (!signature.ok()) return base::Fail(base::ErrorKind::Failed, "Satchel identity sign failed");
    return signature;
}

base::Result<IdentitySignature> SignWithIdentityKey(const SecretKey& privateKey, const std::string& message) {
    const std::string publicKey = PublicKeyFromPrivate(privateKey);
    std::optional<RawSignature> signature = SignOver(privateKey, MessageDigest(message));
    // The plain SHA-256 is used only when the signed-message digest is absent or could not be
    // signed.
    if (!signature) signature = SignOver(privateKey, base::Sha256(message));
    if (publicKey.empty() || !signature) return base::Fail(base::ErrorKind::Failed, "identity sign failed");
    // r is copied to offset 0 and s to offset 32 of the 64-byte buffer, with no recovery byte.
    base::Bytes compact(64);
    std::copy(signature->r.begin(), signature->r.end(), compact.begin());
    std::copy(signature->s.begin(), signature->s.end(), compact.begin() + 32);
    return IdentitySignature{publicKey, Base64Encode(compact)};
}

base::Result<EncryptionKeyPair> DeriveEncryptionKey() {
    DerivedKey key;
    std::string error;
    if (!DeriveConnectedKey(EncryptionPath(), key, &error, "could not derive Satchel encryption key"))
        return base::Fail(base::ErrorKind::Refused, error);
    return EncryptionKeyPair{std::move(key.publicKey), std::move(key.privateKey)};
}

base::Result<EncryptionKeyPair> OwnEncryptionKeys() {
    OwnKeys& own = TheOwnKeys();
    // Holding this mutex across derivation means concurrent callers derive at most once per alias
    // change.
    std::lock_guard<std::mutex> ownLock(own.mutex);
    std::string alias;
    {
        std::lock_guard<std::mutex> lock(WalletMutex());
        WalletState& wallet = ProcessWallet();
        if (LoadWallet(wallet)) {
            // announce is false, so a registry-derived alias is adopted here without sending the
            // paymail event.
            RefreshPaymailName(wallet, false);
            alias = NormalizeAlias(wallet.paymail);
        }
    }
    // Clearing on disconnect forces a fresh derivation after the next connect.
    if (alias.empty() || !IsSatchelConnected()) {
        own.Clear();
        return base::Fail(base::ErrorKind::Refused, "Connect Satchel");
    }
    // The pair is derived again when nothing is cached or the alias changed; with "bob" cached and
    // the alias now "ann", the cache is cleared, rederived and published under "ann".
    if (own.publicKeyHex.empty() || own.privateKey.empty() || own.alias != alias) {
        own.Clear();
        base::Result<EncryptionKeyPair> derived = DeriveEncryptionKey();
        // On failure the cache stays cleared, so the next call tries again.
        if (!derived.ok()) return derived;
        own.alias = alias;
        own.publicKeyHex = std::move(derived->publicKeyHex);
        own.privateKey = std::move(derived->privateKey);
        const std::string handle = NormalizeHandle(alias);
        // The current time is the stamp, so the directory's newest-stamp rule prefers this key
        // over older entries for the handle.
        if (!handle.empty()) StoreEncryptionKey(handle, own.publicKeyHex, static_cast<int64_t>(std::time(nullptr)));
    }
    // The kept pair stays for the next call; the caller gets its own copy.
    return EncryptionKeyPair{own.publicKeyHex, own.privateKey.Copy()};
}

}  // namespace wallet::pairing
