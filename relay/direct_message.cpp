/*
 * Seals the parts of a direct message into a record. One random 32-byte key encrypts each part
 * with AES-256-CBC. That key is then wrapped with the BIE1 scheme twice, once to the recipient's
 * encryption key from the local directory and once to the sender's own key, so both of them can
 * unwrap it later. The sender's public key is also stored in the local directory under its handle,
 * and all members are added to the record in place.
 */
#include "relay/direct_message.h"

#include <openssl/rand.h>

#include <ctime>

#include "base/bytes.h"
#include "base/result.h"
#include "relay/ecies.h"
#include "wallet/pairing/identity.h"
#include "wallet/pairing/key_directory.h"
#include "wallet/wipe.h"

namespace relay {

base::Result<void> EncryptDirectMessage(const std::array<std::string, kMaxMessageParts>& parts,
                                        const std::string& senderHandle, const std::string& recipientHandle,
                                        Json& record) {
    base::Result<wallet::pairing::EncryptionKeyPair> ownKeys = wallet::pairing::OwnEncryptionKeys();
    if (!ownKeys.ok())
        return base::Fail(base::ErrorKind::Refused,
                          ownKeys.message().empty() ? "could not load Satchel encryption keys" : ownKeys.message());
    // Encrypting needs the public half only.
    const std::string ownPublic = std::move(ownKeys->publicKeyHex);
    // Only the public half is needed, so the private key is reset at once rather than held for the
    // rest of the call.
    ownKeys->privateKey.Reset();
    wallet::pairing::StoreEncryptionKey(senderHandle, ownPublic, static_cast<int64_t>(std::time(nullptr)));

    const std::string recipientKey = wallet::pairing::LookupEncryptionKey(recipientHandle);
    if (recipientKey.empty())
        return base::Fail(base::ErrorKind::NotFound,
                          "no encryption key on file for @" + wallet::pairing::NormalizeHandle(recipientHandle) +
                              ". They need to join a channel once with this version so their key is published.");

    base::Bytes key(kMessageKeyBytes);
    struct Wipe {
        base::Bytes& key;
        ~Wipe() { wallet::WipeBytes(key); }
    } wipe{key};
    // The Wipe guard above clears the message key on every return, including each failure below.
    if (RAND_priv_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return base::Fail(base::ErrorKind::Failed, "RNG failed");
    std::string wrapTo, wrapMe;
    if (!EciesEncryptHex(key, recipientKey, &wrapTo) || !EciesEncryptHex(key, ownPublic, &wrapMe))
        return base::Fail(base::ErrorKind::Failed, "failed to wrap direct-message key");
    // Parts are numbered from 1 and stop at the first empty one, so an empty part drops every part
    // after it.
    for (size_t i = 0; i < parts.size() && !parts[i].empty(); ++i) {
        const std::string part = AesCbcEncryptHex(parts[i], key);
        if (part.empty()) return base::Fail(base::ErrorKind::Failed, "failed to encrypt direct message");
        record["pmessage" + std::to_string(i + 1)] = part;
    }
    record["enc_v"] = 2;
    record["enc_pub"] = ownPublic;
    record["wrap_to"] = wrapTo;
    record["wrap_me"] = wrapMe;
    return {};
}

}  // namespace relay
