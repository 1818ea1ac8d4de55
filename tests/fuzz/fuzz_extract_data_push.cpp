// ExtractDataPush over arbitrary script text: when it gives data, the data is
// non-empty, no longer than the largest record, and lies inside the script.
#include <cstdlib>
#include <string>

#include "relay/data_push.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> pushed = relay::ExtractDataPush(text);
    if (!pushed) return 0;
    if (pushed->empty() || pushed->size() > relay::kMaxRecordBytes || pushed->size() * 2 > text.size()) std::abort();
    return 0;
}
