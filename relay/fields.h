// How every reader of a record takes its fields: text members with an
// optional alternative key, integers from whatever JSON type the writer used,
// and names with their decoration ("@", "$", blanks) removed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace relay {

using Json = nlohmann::json;

// The member `key` when it is a JSON string, else `alternative` when named
// and a string, else empty text. Anything that is not an object reads empty.
std::string StringField(const Json& record, const char* key, const char* alternative = nullptr);

// The member `key` as a signed 64-bit integer: integers as they are, floating
// point truncated toward zero, decimal text read like strtoll (leading blanks
// and trailing characters allowed). Missing, other types, no digits or out of
// range: 0.
int64_t IntField(const Json& record, const char* key);

// C-locale white space removed from both ends.
std::string TrimSpace(std::string_view text);
// Every byte through tolower in the C locale (ASCII letters only).
std::string LowerBytes(std::string_view text);

// Blanks trimmed, one leading "@" or "$" dropped, trimmed again.
std::string NormalizeIdentity(std::string_view text);

}  // namespace relay
