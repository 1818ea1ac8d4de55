// The local directory of encryption public keys by handle (paymail alias),
// from which messages to a handle take their recipient's key: one small text
// file per handle, newest stamp wins.
#pragma once

#include <cstdint>
#include <string>

namespace wallet::pairing {

// Surrounding white space and one leading "@" or "$" removed (no lower-casing).
std::string NormalizeHandle(const std::string& text);

// White space removed, lower-cased, a leading "0x" dropped; true when the
// result is exactly 33 bytes of hex, written to *out as 66 digits.
bool NormalizePublicKeyHex(const std::string& text, std::string* out);

// "userinfo" beside the game's executable, or in the data folder when the
// game's folder is not writable (an installed program).
std::string KeyDirectory();
// Tests point the directory elsewhere; an empty path restores the default.
void SetKeyDirectory(const std::string& path);

void StoreEncryptionKey(const std::string& handle, const std::string& publicKeyHex, int64_t stamp);
std::string LookupEncryptionKey(const std::string& handle);

}  // namespace wallet::pairing
