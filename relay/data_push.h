// Taking a record back out of the data output that carried it on-chain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

// The largest record a reader takes from a four-byte-length push: a score
// record holds its run's tape (at most 1,000,010 bytes, 2,000,020 hex digits)
// and a few hundred bytes of other fields. Writers refuse anything larger, so
// that every record paid for can be read back.
inline constexpr size_t kMaxRecordBytes = 2'000'020 + 65'536;

// From an output script in hex: an optional 00, then 6a, then one push
// (a length byte below 76, or 4c, 4d or 4e with a 1, 2 or 4-byte
// little-endian length; 4e only up to kMaxRecordBytes). The data must be
// non-empty and lie inside the script. Nothing for any other script.
std::optional<std::string> ExtractDataPush(std::string_view scriptHex);

}  // namespace relay
