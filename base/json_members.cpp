/*
 * Typed members of JSON objects are read here without throwing. Every reader finds the key through
 * Member, which yields null for a non-object or a missing key. The reader then checks the member's
 * JSON type before any get call, so a mismatch becomes an empty, absent, zero or fallback result
 * instead of an exception.
 */
#include "base/json_members.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace base {
namespace {

// A non-object such as an array, number or null yields null, so every reader treats it the same as
// a missing key.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int64_t FromDouble(double value) {
    // Outside this range the conversion has no defined result.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // NaN, infinities and values at or beyond 2^63 in size give 0, while -2^63 itself passes
    // because int64 can hold it. For example, 1e19 gives 0 and -3.7 truncates to -3.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return 0;
    return static_cast<int64_t>(value);
}

int64_t FromText(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll only sets errno on failure, so a stale ERANGE left by an earlier call would turn a
    // good number into 0. With this, "12abc" gives 12, "abc" gives 0 because end stays at begin,
    // and an overflowing text gives 0 rather than LLONG_MAX.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) return 0;
    return static_cast<int64_t>(value);
}

}  // namespace

std::string StringMember(const Json& object, const char* key, const char* alternative) {
    if (const Json* value = Member(object, key); value && value->is_string()) return value->get<std::string>();
    if (!alternative) return {};
    if (const Json* value = Member(object, alternative); value && value->is_string()) return value->get<std::string>();
    return {};
}

std::optional<std::string> StrictStringMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    // Absent and null both give an empty string, which differs from nullopt; nullopt is kept for a
    // member of the wrong type.
    if (!value || value->is_null()) return std::string();
    if (!value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<int64_t> IntegerMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (!value) return std::nullopt;
    // The unsigned case must come first because nlohmann reports unsigned numbers as
    // is_number_integer too. A value such as 2^63 would wrap if read as int64, so anything above
    // INT64_MAX gives nothing.
    if (value->is_number_unsigned()) {
        const uint64_t number = value->get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    return std::nullopt;
}

int64_t LooseIntegerMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (!value) return 0;
    // IntegerMember looks the key up again, and value_or(0) turns an unsigned value too large for
    // int64 into 0.
    if (value->is_number_integer()) return IntegerMember(object, key).value_or(0);
    if (value->is_number_float()) return FromDouble(value->get<double>());
    if (value->is_string()) return FromText(value->get<std::string>());
    return 0;
}

bool BoolMember(const Json& object, const char* key, bool fallback) {
    const Json* value = Member(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

const Json* ArrayMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    return value && value->is_array() ? value : nullptr;
}

}  // namespace base
