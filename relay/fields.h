// How every reader of a record takes names: with their decoration ("@", "$",
// blanks) removed. Members are read with base/json_members.h.
#pragma once

#include <string>
#include <string_view>

#include "base/json_members.h"
#include "base/text.h"

namespace relay {

using Json = nlohmann::json;

// Blanks trimmed, one leading "@" or "$" dropped, trimmed again.
std::string NormalizeIdentity(std::string_view text);

// A name made only of the handle alphabet (letters, digits, ".", "-", "_"):
// the only names that go into a URL path, where "bob/../alice" would name
// somebody else.
bool IsHandleName(std::string_view name);

}  // namespace relay
