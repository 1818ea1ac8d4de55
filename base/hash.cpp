#include "base/hash.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace base {
namespace {

// Digests here only fail when the library cannot allocate; a wrong hash would
// be far worse than stopping.
void Digest(const EVP_MD* md, const uint8_t* data, size_t size, uint8_t* out, unsigned int expected) {
    unsigned int length = 0;
    if (!md || EVP_Digest(data, size, out, &length, md, nullptr) != 1 || length != expected) std::abort();
}

}  // namespace

Hash256 Sha256(const uint8_t* data, size_t size) {
    Hash256 out{};
    Digest(EVP_sha256(), data, size, out.data(), out.size());
    return out;
}

Hash256 Sha256d(const uint8_t* data, size_t size) {
    const Hash256 once = Sha256(data, size);
    return Sha256(once.data(), once.size());
}

Hash160 Hash160Of(const uint8_t* data, size_t size) {
    const Hash256 sha = Sha256(data, size);
    Hash160 out{};
    Digest(EVP_ripemd160(), sha.data(), sha.size(), out.data(), out.size());
    return out;
}

}  // namespace base
