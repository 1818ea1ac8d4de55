/*
 * Turns a JSON claim body into an AliasRecord after checking each member's shape and a signature
 * over a message rebuilt from those members. CheckClaim reads the six string members, then checks
 * the alias, ts, pubkey, the two addresses and the avatar length in that order, and each check
 * returns its own Invalid message. Only then is the base64 signature decoded and verified over
 * ClaimMessage, which yields Refused on a mismatch. The pubkey is lower-cased after verification,
 * because the signed message uses the text exactly as it was sent.
 */
#include "devnet/claim.h"

#include <algorithm>
#include <cctype>

#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "devnet/signature.h"
#include "wallet/base58.h"
#include "wallet/message_sign.h"

namespace devnet {
namespace {

constexpr size_t kMaxAliasLength = 64;
constexpr size_t kMaxAvatarLength = 2048;

// "wyrm-1" passes. "Wyrm" fails on the capital, and an empty or 65-character alias fails on
// length.
bool IsAliasText(const std::string& alias) {
    if (alias.empty() || alias.size() > kMaxAliasLength) return false;
    return std::all_of(alias.begin(), alias.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

base::Error BadClaim(std::string message) { return base::Fail(base::ErrorKind::Invalid, std::move(message)); }

}  // namespace

std::string ClaimMessage(const std::string& alias, const std::string& pubkey, const std::string& address,
                         const std::string& avatar, const std::string& ordAddress, int64_t ts) {
    // With alias "a", an empty ordAddress and ts 5, the message ends
    // "|a|<pubkey>|<address>|<avatar>|5", so no empty ordAddress field is added.
    std::string message = "QX-PAYMAIL-CLAIM|" + alias + "|" + pubkey + "|" + address + "|" + avatar + "|";
    if (!ordAddress.empty()) message += ordAddress + "|";
    return message + std::to_string(ts);
}

base::Result<AliasRecord> CheckClaim(const nlohmann::json& body) {
    const std::optional<std::string> alias = base::StrictStringMember(body, "alias"),
                                     pubkey = base::StrictStringMember(body, "pubkey"),
                                     address = base::StrictStringMember(body, "address"),
                                     avatar = base::StrictStringMember(body, "avatar"),
                                     ordAddress = base::StrictStringMember(body, "ordAddress"),
                                     sig = base::StrictStringMember(body, "sig");
    // ordAddress must be a string here like the others. An empty string is accepted and later
    // skips its address check.
    if (!alias || !pubkey || !address || !avatar || !ordAddress || !sig) {
        return BadClaim("alias, pubkey, address, avatar, ordAddress and sig must be strings");
    }
    AliasRecord claim;
    claim.alias = *alias;
    claim.pubkey = *pubkey;
    claim.address = *address;
    claim.avatar = *avatar;
    claim.ordAddress = *ordAddress;
    if (!IsAliasText(claim.alias)) {
        return BadClaim("alias must be 1 to 64 lower-case letters, digits, '.', '-' or '_'");
    }
    const auto ts = body.find("ts");
    // Floats, strings, zero and negative numbers are all refused.
    if (ts == body.end() || !ts->is_number_integer() || ts->get<int64_t>() < 1) {
        return BadClaim("ts must be a positive integer");
    }
    claim.ts = ts->get<int64_t>();
    const base::Bytes key = base::HexDecode(claim.pubkey);
    // Both lengths are checked: 66 characters of text and 33 decoded bytes. Text that decodes only
    // partly therefore fails before IsPublicKey.
    if (claim.pubkey.size() != 66 || key.size() != 33 || !IsPublicKey(key)) {
        return BadClaim("pubkey must be a compressed public key in hex");
    }
    // An empty address is allowed and skips decoding.
    if (!claim.address.empty() && !wallet::DecodeAddress(claim.address))
        return BadClaim("address is not a P2PKH address");
    if (!claim.ordAddress.empty() && !wallet::DecodeAddress(claim.ordAddress)) {
        return BadClaim("ordAddress is not a P2PKH address");
    }
    if (claim.avatar.size() > kMaxAvatarLength) return BadClaim("avatar is too long");

    const base::Bytes signature = wallet::Base64Decode(*sig);
    const std::string message =
        ClaimMessage(claim.alias, claim.pubkey, claim.address, claim.avatar, claim.ordAddress, claim.ts);
    if (!VerifyMessageSignature(message, key, signature)) {
        return base::Fail(base::ErrorKind::Refused, "the claim's signature does not verify under pubkey");
    }
    // Lower-casing after verification means stored records compare equal however the hex was cased
    // when signed.
    claim.pubkey = base::LowerAscii(claim.pubkey);
    return claim;
}

}  // namespace devnet
