// Overwriting secrets in memory (OPENSSL_cleanse, which the compiler may not
// drop) before the memory is released or reused.
#pragma once

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wallet {

inline void WipeString(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

inline void WipeBytes(std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    bytes.clear();
}

// Every string inside a JSON value (a parsed or built wallet document holds
// the mnemonic or a private key).
inline void WipeJson(nlohmann::json& value) {
    if (value.is_string()) {
        WipeString(value.get_ref<std::string&>());
    } else if (value.is_structured()) {
        for (auto& item : value) WipeJson(item);
    }
}

}  // namespace wallet
