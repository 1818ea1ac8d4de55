// Checking a writer's signature over a text: the signed-message digest first,
// then the plain SHA-256 and SHA-256d of the text, for either key form and
// either signature length.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace relay {

// Public key text: blanks trimmed, an optional "0x"/"0X", an even number of
// hex digits. Nothing when it does not decode (the length is not checked).
std::optional<base::Bytes> DecodeKeyHex(std::string_view text);

// Base64 with the standard alphabet; "=" and blanks are skipped, any other
// character fails.
std::optional<base::Bytes> DecodeBase64Lenient(std::string_view text);

// True when the signature (64 bytes r || s, or 65 with a leading header byte
// that is ignored) verifies under the key (33 or 65 bytes on secp256k1) over
// one of the three digests of `text`. High S is accepted.
bool VerifyMessageSignature(const std::string& text, const std::string& publicKeyHex,
                            const std::string& signatureBase64);

}  // namespace relay
