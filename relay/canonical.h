// The text a record's signature covers, and the compact form in which a
// record travels on-chain (keys in byte order, no blanks).
#pragma once

#include <string>

#include "relay/fields.h"

namespace relay {

inline constexpr const char* kProtocol = "Orb-Relay";
inline constexpr const char* kArtProtocol = "QX-Art";

// "web_gate" and "n_button" records are signed in a form of their own.
bool IsWebType(const std::string& type);

// "QX1|" type "|" channel "|" handle "|" actor "|" ts "|" body, where the body
// depends on the type: the score's fields for "arcade_score", the week and
// its winners for "arcade_payout", the lower-cased "enc_pub" for every other
// type. Web types:
// "QX1|" type "|" handle "|" origin "|" path "|" message "|" nonce.
std::string CanonicalMessage(const Json& record);

// The compact serialisation; empty text when the record holds text that is
// not UTF-8 (it could not be read back as it was signed).
std::string SerializeRecord(const Json& record);

}  // namespace relay
