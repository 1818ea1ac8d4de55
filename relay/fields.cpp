#include "relay/fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace relay {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int64_t FromDouble(double value) {
    // Outside this range the conversion has no defined result.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return 0;
    return static_cast<int64_t>(value);
}

int64_t FromText(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) return 0;
    return static_cast<int64_t>(value);
}

}  // namespace

std::string StringField(const Json& record, const char* key, const char* alternative) {
    if (!record.is_object()) return {};
    if (const auto it = record.find(key); it != record.end() && it->is_string()) return it->get<std::string>();
    if (alternative) {
        if (const auto it = record.find(alternative); it != record.end() && it->is_string())
            return it->get<std::string>();
    }
    return {};
}

int64_t IntField(const Json& record, const char* key) {
    if (!record.is_object()) return 0;
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) return FromDouble(it->get<double>());
    if (it->is_string()) return FromText(it->get<std::string>());
    return 0;
}

std::string TrimSpace(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string LowerBytes(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string NormalizeIdentity(std::string_view text) {
    std::string trimmed = TrimSpace(text);
    if (!trimmed.empty() && (trimmed[0] == '@' || trimmed[0] == '$')) trimmed.erase(0, 1);
    return TrimSpace(trimmed);
}

}  // namespace relay
