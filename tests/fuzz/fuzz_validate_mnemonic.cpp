// ValidateMnemonic over arbitrary text; an accepted mnemonic stays accepted
// when its words are re-joined with single spaces.
#include <cstdlib>
#include <sstream>
#include <string>

#include "wallet/mnemonic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!wallet::ValidateMnemonic(text)) return 0;
    std::string joined, word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) joined += (joined.empty() ? "" : " ") + word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) joined += (joined.empty() ? "" : " ") + word;
    if (!wallet::ValidateMnemonic(joined)) std::abort();
    return 0;
}
