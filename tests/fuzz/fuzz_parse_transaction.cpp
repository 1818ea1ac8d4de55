// ParseTransaction over arbitrary bytes: whatever it accepts serialises back
// to exactly the same bytes.
#include <cstdlib>

#include "wallet/transaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qx::Bytes raw(data, data + size);
    const std::optional<qx::ParsedTransaction> tx = qx::ParseTransaction(raw);
    if (tx && qx::SerializeTransaction(*tx) != raw) std::abort();
    return 0;
}
