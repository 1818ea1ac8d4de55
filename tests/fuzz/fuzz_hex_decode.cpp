// HexDecode over arbitrary text: either empty or the bytes that encode back
// to the same text in lower case.
#include <cstdlib>
#include <string>

#include "base/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const base::Bytes bytes = base::HexDecode(text);
    if (bytes.empty()) return 0;
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (base::HexEncode(bytes) != lower) std::abort();
    return 0;
}
