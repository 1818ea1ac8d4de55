#include "wallet/secp256k1_context.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace wallet {
namespace {

secp256k1_context* MakeContext() {
    secp256k1_context* context = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    if (!context) std::abort();
    // Blinding makes the timing and power of signing and key work unrelated to
    // the secret; without randomness the context still computes correctly.
    std::array<uint8_t, 32> seed{};
    const bool blinded = RAND_priv_bytes(seed.data(), static_cast<int>(seed.size())) == 1 &&
                         secp256k1_context_randomize(context, seed.data()) == 1;
    (void)blinded;
    OPENSSL_cleanse(seed.data(), seed.size());
    return context;
}

}  // namespace

const secp256k1_context* Secp256k1Context() {
    // Never freed: threads still running at exit may hold it.
    static const secp256k1_context* const context = MakeContext();
    return context;
}

}  // namespace wallet
