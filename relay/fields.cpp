#include "relay/fields.h"

#include "base/text.h"

namespace relay {

std::string NormalizeIdentity(std::string_view text) {
    std::string trimmed = base::TrimSpace(text);
    if (!trimmed.empty() && (trimmed[0] == '@' || trimmed[0] == '$')) trimmed.erase(0, 1);
    return base::TrimSpace(trimmed);
}

}  // namespace relay
