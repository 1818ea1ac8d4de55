#include "hash.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace qx {

Hash256 Sha256(const uint8_t* data, size_t size) {
    Hash256 out{};
    unsigned int length = 0;
    // EVP_Digest only fails on allocation failure; a wrong hash would be far worse than stopping.
    if (EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr) != 1 || length != out.size()) std::abort();
    return out;
}

Hash256 Sha256d(const uint8_t* data, size_t size) {
    const Hash256 once = Sha256(data, size);
    return Sha256(once.data(), once.size());
}

}  // namespace qx
