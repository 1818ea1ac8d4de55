/*
 * Computes HMAC-SHA512 in one EVP_Q_mac call and zeroes the output whenever the call fails or
 * writes a short result.
 */
#include "wallet/hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace wallet {

bool HmacSha512(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, Hash512& out) {
    size_t length = 0;
    const bool ok = EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, key, keySize, data, size, out.data(),
                              out.size(), &length) != nullptr &&
                    length == out.size();
    if (!ok) OPENSSL_cleanse(out.data(), out.size());
    return ok;
}

}  // namespace wallet
