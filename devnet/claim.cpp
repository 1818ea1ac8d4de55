#include "devnet/claim.h"

#include <algorithm>
#include <cctype>

#include "devnet/signature.h"
#include "wallet/base58.h"
#include "wallet/message_sign.h"

namespace devnet {
namespace {

constexpr size_t kMaxAliasLength = 64;
constexpr size_t kMaxAvatarLength = 2048;

bool IsAliasText(const std::string& alias) {
    if (alias.empty() || alias.size() > kMaxAliasLength) return false;
    return std::all_of(alias.begin(), alias.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    });
}

// A member that must be a string when present; absent reads as empty.
bool StringMember(const nlohmann::json& body, const char* name, std::string* value) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null()) {
        value->clear();
        return true;
    }
    if (!found->is_string()) return false;
    *value = found->get<std::string>();
    return true;
}

ClaimCheck Refuse(int status, std::string error) { return {std::nullopt, status, std::move(error)}; }

}  // namespace

std::string ClaimMessage(const std::string& alias, const std::string& pubkey, const std::string& address,
                         const std::string& avatar, const std::string& ordAddress, int64_t ts) {
    std::string message = "QX-PAYMAIL-CLAIM|" + alias + "|" + pubkey + "|" + address + "|" + avatar + "|";
    if (!ordAddress.empty()) message += ordAddress + "|";
    return message + std::to_string(ts);
}

ClaimCheck CheckClaim(const nlohmann::json& body) {
    AliasRecord claim;
    std::string sig;
    if (!StringMember(body, "alias", &claim.alias) || !StringMember(body, "pubkey", &claim.pubkey) ||
        !StringMember(body, "address", &claim.address) || !StringMember(body, "avatar", &claim.avatar) ||
        !StringMember(body, "ordAddress", &claim.ordAddress) || !StringMember(body, "sig", &sig)) {
        return Refuse(400, "alias, pubkey, address, avatar, ordAddress and sig must be strings");
    }
    if (!IsAliasText(claim.alias)) {
        return Refuse(400, "alias must be 1 to 64 lower-case letters, digits, '.', '-' or '_'");
    }
    const auto ts = body.find("ts");
    if (ts == body.end() || !ts->is_number_integer() || ts->get<int64_t>() < 1) {
        return Refuse(400, "ts must be a positive integer");
    }
    claim.ts = ts->get<int64_t>();
    const qx::Bytes key = qx::HexDecode(claim.pubkey);
    if (claim.pubkey.size() != 66 || key.size() != 33 || !IsPublicKey(key)) {
        return Refuse(400, "pubkey must be a compressed public key in hex");
    }
    if (!claim.address.empty() && !qx::DecodeAddress(claim.address))
        return Refuse(400, "address is not a P2PKH address");
    if (!claim.ordAddress.empty() && !qx::DecodeAddress(claim.ordAddress)) {
        return Refuse(400, "ordAddress is not a P2PKH address");
    }
    if (claim.avatar.size() > kMaxAvatarLength) return Refuse(400, "avatar is too long");

    const qx::Bytes signature = qx::Base64Decode(sig);
    const std::string message =
        ClaimMessage(claim.alias, claim.pubkey, claim.address, claim.avatar, claim.ordAddress, claim.ts);
    if (!VerifyMessageSignature(message, key, signature)) {
        return Refuse(401, "the claim's signature does not verify under pubkey");
    }
    std::transform(claim.pubkey.begin(), claim.pubkey.end(), claim.pubkey.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {claim, 200, ""};
}

}  // namespace devnet
