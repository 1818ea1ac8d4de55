// ASCII text helpers that do not depend on the C locale: case folding and
// trimming of blanks.
#pragma once

#include <string>
#include <string_view>

namespace base {

// A-Z become a-z; every other byte stays as it is.
std::string LowerAscii(std::string_view text);

// C-locale white space (space, \t, \n, \v, \f, \r) removed from both ends.
std::string TrimSpace(std::string_view text);

}  // namespace base
