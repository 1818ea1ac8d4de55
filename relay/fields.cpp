/*
 * Two helpers for names in records. NormalizeIdentity strips decoration, so "  @Bob " becomes
 * "Bob". IsHandleName admits only letters, digits, ".", "-" and "_".
 */
#include "relay/fields.h"

#include "base/text.h"

namespace relay {

std::string NormalizeIdentity(std::string_view text) {
    std::string trimmed = base::TrimSpace(text);
    // Only one sign is dropped, so "@@bob" keeps "@bob".
    if (!trimmed.empty() && (trimmed[0] == '@' || trimmed[0] == '$')) trimmed.erase(0, 1);
    return base::TrimSpace(trimmed);
}

bool IsHandleName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

}  // namespace relay
