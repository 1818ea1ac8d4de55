// A private key in memory: 32 bytes that are overwritten when the key is
// destroyed, reset or moved from, and that cannot be copied by accident.
// Hex text of a key exists only where the wallet file is read or written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wallet {

class SecretKey {
public:
    static constexpr size_t kSize = 32;

    SecretKey() = default;  // empty: holds no key
    explicit SecretKey(std::span<const uint8_t, kSize> bytes);
    // Nothing unless exactly 32 bytes, or exactly 64 hex digits (either case).
    // The value is not checked against the curve; signing refuses a bad one.
    static std::optional<SecretKey> FromBytes(std::span<const uint8_t> bytes);
    static std::optional<SecretKey> FromHex(std::string_view hex);

    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    SecretKey(SecretKey&& other) noexcept;
    SecretKey& operator=(SecretKey&& other) noexcept;
    ~SecretKey();

    // A second holder of the same key, each wiped on its own. Spelled out so
    // that every place that keeps a key twice says so.
    SecretKey Copy() const;

    bool empty() const { return !set_; }
    // The 32 bytes; all zero when empty.
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }
    const uint8_t* data() const { return bytes_.data(); }

    // Wipes the bytes and makes the key empty.
    void Reset();

    // 64 lower-case hex digits (empty text when empty), only for writing the
    // wallet file; the caller wipes the text.
    std::string Hex() const;

private:
    std::array<uint8_t, kSize> bytes_{};
    bool set_ = false;
};

}  // namespace wallet
