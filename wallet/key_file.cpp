/*
 * Loads a private key from a standalone file after stat confirms a regular file with no group or
 * other permission bits. The hex is either the whole trimmed text or the "priv" string of a JSON
 * object. A key is accepted only if it parses and yields a public key, and every intermediate copy
 * of the text is wiped.
 */
#include "wallet/key_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "platform/files.h"
#include "wallet/keys.h"
#include "wallet/wipe.h"

namespace wallet {
namespace {

std::string ModeText(mode_t mode) {
    char text[8];
    // Keeps only the permission bits as four octal digits, so a mode of 0100644 prints "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The key's hex: the whole text trimmed, else a JSON object's "priv".
std::string KeyHex(const std::string& text) {
    std::string hex = base::TrimSpace(text);
    // Text that does not start with '{' is taken as bare hex without checking here; FromHex
    // decides.
    if (hex.empty() || hex.front() != '{') return hex;
    nlohmann::json doc = nlohmann::json::parse(hex, nullptr, false);
    // The trimmed text is wiped before hex takes the "priv" value. An object without a string
    // "priv" returns empty.
    WipeString(hex);
    if (doc.is_object())
        if (const auto priv = doc.find("priv"); priv != doc.end() && priv->is_string()) hex = priv->get<std::string>();
    WipeJson(doc);
    return hex;
}

}  // namespace

base::Result<SecretKey> ReadKeyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return base::Fail(base::ErrorKind::Unavailable,
                          "cannot read the key file " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return base::Fail(base::ErrorKind::Invalid, "the key file " + path + " is not a file");
    // The same rule as for wallet files: nobody but the owner reads a key.
    if ((st.st_mode & 077) != 0)
        return base::Fail(base::ErrorKind::Refused, "the key file " + path + " may be read by others (mode " +
                                                        ModeText(st.st_mode) + "): run chmod 600 " + path +
                                                        " and keep it to yourself");
    std::string text;
    if (!platform::ReadWholeFile(path, &text))
        return base::Fail(base::ErrorKind::Unavailable, "cannot read the key file " + path);
    std::string hex = KeyHex(text);
    WipeString(text);
    std::optional<SecretKey> key = SecretKey::FromHex(hex);
    WipeString(hex);
    // Hex that parses but is zero or not below the group order gives no public key and is refused
    // the same way.
    if (!key || PublicKeyFromPrivate(*key).empty())
        return base::Fail(base::ErrorKind::Invalid,
                          "the key file " + path + " holds no private key: it must hold 64 hex digits");
    return std::move(*key);
}

}  // namespace wallet
