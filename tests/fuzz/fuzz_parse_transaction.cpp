// ParseTransaction over arbitrary bytes: whatever it accepts serialises back
// to exactly the same bytes.
#include <cstdlib>

#include "base/bytes.h"
#include "wallet/transaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const base::Bytes raw(data, data + size);
    const std::optional<wallet::ParsedTransaction> tx = wallet::ParseTransaction(raw);
    if (tx && wallet::SerializeTransaction(*tx) != raw) std::abort();
    return 0;
}
