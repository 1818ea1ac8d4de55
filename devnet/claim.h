// A paymail claim as the platform receives it: the body's members, the
// signed claim message rebuilt from them, and the signature check with the
// claimed identity key.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"
#include "devnet/directory.h"

namespace devnet {

// "QX-PAYMAIL-CLAIM|" alias "|" pubkey "|" address "|" avatar "|"
// [ordAddress "|"] ts, from the members exactly as they were sent.
std::string ClaimMessage(const std::string& alias, const std::string& pubkey, const std::string& address,
                         const std::string& avatar, const std::string& ordAddress, int64_t ts);

// Reads {"alias", "pubkey", "address", "avatar", "ordAddress" (optional),
// "ts", "sig"}: the alias in lower-case letters, digits, ".", "-" and "_";
// a compressed public key; P2PKH addresses when given; a positive ts; and
// a base64 signature of the claim message by that key. Invalid when the body
// is not such a claim; Refused when the signature does not verify.
base::Result<AliasRecord> CheckClaim(const nlohmann::json& body);

}  // namespace devnet
