// Reading members of JSON documents that come from files and services: a
// member of the wrong type reads as absent, never throws.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace base {

using Json = nlohmann::json;

// The member `key` when it is a string, else `alternative` when named and a
// string, else empty text. Anything that is not an object reads empty.
std::string StringMember(const Json& object, const char* key, const char* alternative = nullptr);

// A member that must be a string when present: absent or null reads as empty
// text, a string as itself, any other type as nothing.
std::optional<std::string> StrictStringMember(const Json& object, const char* key);

// An integer member, signed or unsigned, that fits int64; nothing when it is
// missing, of another type or too large.
std::optional<int64_t> IntegerMember(const Json& object, const char* key);

// The member `key` as a signed 64-bit integer, whatever JSON type the writer
// used: integers as they are, floating point truncated toward zero, decimal
// text read like strtoll (leading blanks and trailing characters allowed).
// Missing, other types, no digits or out of range: 0.
int64_t LooseIntegerMember(const Json& object, const char* key);

// A boolean member, else `fallback`.
bool BoolMember(const Json& object, const char* key, bool fallback);

// The member `key` when it is an array, else nothing.
const Json* ArrayMember(const Json& object, const char* key);

}  // namespace base
