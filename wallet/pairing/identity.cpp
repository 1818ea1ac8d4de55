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
#include "wallet/wipe.h"

namespace wallet::pairing {
namespace {

constexpr const char* kNotConnected = "Satchel HD wallet not connected";

struct OwnKeys {
    std::mutex mutex;
    std::string alias, publicKeyHex, privateKeyHex;

    void Clear() {
        alias.clear();
        publicKeyHex.clear();
        WipeString(privateKeyHex);
    }
};

OwnKeys& TheOwnKeys() {
    static OwnKeys keys;
    return keys;
}

// Derives the key of `path` from the connected HD wallet, or says why not.
bool DeriveConnectedKey(const KeyPath& path, DerivedKey& key, std::string* error, const char* deriveError) {
    std::lock_guard<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    if (!LoadWallet(wallet) || !wallet.hd) {
        *error = kNotConnected;
        return false;
    }
    if (wallet.mnemonic.empty() || !DeriveKey(wallet, path, key) || key.privateKey.size() != 64 ||
        key.publicKey.empty()) {
        *error = deriveError;
        return false;
    }
    return true;
}

std::optional<RawSignature> SignOver(const std::string& privateKeyHex, const std::optional<base::Hash256>& digest) {
    if (!digest) return std::nullopt;
    return SignDigestRaw(privateKeyHex, *digest);
}

}  // namespace

base::Result<IdentitySignature> IdentitySign(const std::string& message) {
    DerivedKey key;
    std::string error;
    if (!DeriveConnectedKey(IdentityPath(), key, &error, "could not derive Satchel identity key"))
        return base::Fail(base::ErrorKind::Refused, error);
    std::optional<RawSignature> signature = SignOver(key.privateKey, MessageDigest(message));
    if (!signature) signature = SignOver(key.privateKey, base::Sha256(message));
    WipeString(key.privateKey);
    if (!signature) return base::Fail(base::ErrorKind::Failed, "Satchel identity sign failed");
    base::Bytes compact(64);
    std::copy(signature->r.begin(), signature->r.end(), compact.begin());
    std::copy(signature->s.begin(), signature->s.end(), compact.begin() + 32);
    return IdentitySignature{key.publicKey, Base64Encode(compact)};
}

bool DeriveEncryptionKey(std::string* publicKeyHex, std::string* privateKeyHex, std::string* error) {
    DerivedKey key;
    if (!DeriveConnectedKey(EncryptionPath(), key, error, "could not derive Satchel encryption key")) return false;
    *publicKeyHex = key.publicKey;
    *privateKeyHex = key.privateKey;
    WipeString(key.privateKey);
    return true;
}

bool OwnEncryptionKeys(std::string* publicKeyHex, std::string* privateKeyHex, std::string* error) {
    OwnKeys& own = TheOwnKeys();
    std::lock_guard<std::mutex> ownLock(own.mutex);
    std::string alias;
    {
        std::lock_guard<std::mutex> lock(WalletMutex());
        WalletState& wallet = ProcessWallet();
        if (LoadWallet(wallet)) {
            RefreshPaymailName(wallet, false);
            alias = NormalizeAlias(wallet.paymail);
        }
    }
    if (alias.empty() || !IsSatchelConnected()) {
        own.Clear();
        *error = "Connect Satchel";
        return false;
    }
    if (!own.publicKeyHex.empty() && !own.privateKeyHex.empty() && own.alias == alias) {
        *publicKeyHex = own.publicKeyHex;
        *privateKeyHex = own.privateKeyHex;
        return true;
    }
    own.Clear();
    std::string publicKey, privateKey;
    if (!DeriveEncryptionKey(&publicKey, &privateKey, error)) return false;
    own.alias = alias;
    own.publicKeyHex = publicKey;
    own.privateKeyHex = privateKey;
    WipeString(privateKey);
    const std::string handle = NormalizeHandle(alias);
    if (!handle.empty()) StoreEncryptionKey(handle, own.publicKeyHex, static_cast<int64_t>(std::time(nullptr)));
    *publicKeyHex = own.publicKeyHex;
    *privateKeyHex = own.privateKeyHex;
    return true;
}

}  // namespace wallet::pairing
