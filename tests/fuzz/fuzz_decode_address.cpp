// DecodeAddress over arbitrary text: never crashes, and whatever it accepts
// encodes back to the same text.
#include <cstdlib>
#include <string>

#include "wallet/base58.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<qx::Hash160> hash = qx::DecodeAddress(text);
    if (hash && qx::EncodeAddress(0, *hash) != text) std::abort();
    qx::DecodeBase58Check(text);
    return 0;
}
