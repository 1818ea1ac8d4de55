#include "relay/data_push.h"

#include "base/bytes.h"
#include "base/script_push.h"

namespace relay {

std::optional<std::string> ExtractDataPush(std::string_view scriptHex) {
    if (scriptHex.size() < 4 || scriptHex.size() % 2 != 0) return std::nullopt;
    const base::Bytes script = base::HexDecode(scriptHex);
    if (script.size() * 2 != scriptHex.size()) return std::nullopt;

    size_t at = 0;
    if (script[at] == base::kOpFalse) ++at;
    if (at >= script.size() || script[at] != base::kOpReturn) return std::nullopt;
    ++at;
    // A long run's tape does not fit a two-byte length; the writer's push
    // then carries four, up to the largest record a reader takes.
    const std::optional<base::PushSpan> push = base::ReadPush(script, at);
    if (!push || push->size == 0 || push->size > kMaxRecordBytes) return std::nullopt;
    const auto begin = script.begin() + static_cast<std::ptrdiff_t>(push->offset);
    return std::string(begin, begin + static_cast<std::ptrdiff_t>(push->size));
}

}  // namespace relay
