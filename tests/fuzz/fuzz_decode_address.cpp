// DecodeAddress over arbitrary text: never crashes, and whatever it accepts
// encodes back to the same text.
#include <cstdlib>
#include <string>

#include "base/hash.h"
#include "wallet/base58.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<base::Hash160> hash = wallet::DecodeAddress(text);
    if (hash && wallet::EncodeAddress(0, *hash) != text) std::abort();
    wallet::DecodeBase58Check(text);
    return 0;
}
