/*
 * Signs records as the connected wallet or with a given key, and checks records read from the
 * chain. SignAs fills in the writer's members, signs CanonicalMessage and stores the key and
 * signature. It then runs VerifyRecord, so a record that the directory would reject is reported as
 * a failure. Checking is split in two: CheckRecordSignature needs only the record, while
 * CheckRecordWriter asks the identity directory. VerifyRecord runs the local check first, so a
 * record that fails it causes no directory request.
 */
#include "relay/record.h"

#include <ctime>
#include <functional>
#include <mutex>

#include "base/bytes.h"
#include "base/json_members.h"
#include "base/result.h"
#include "base/text.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "relay/identity_directory.h"
#include "relay/message_signature.h"
#include "wallet/pairing/identity.h"
#include "wallet/pairing/paymail.h"
#include "wallet/wallet_file.h"

namespace relay {
namespace {

// Members a web-type record must not carry: they belong to the platform's
// own bookkeeping, not to what the writer signs.
constexpr const char* kWebDropped[] = {"actor",     "paymail",   "ts",       "protocol", "location", "channel",
                                       "site_addr", "site_sats", "fee_addr", "fee_sats", "pubkey",   "sig"};

std::string PublicKeyOf(const Json& record) { return base::StringMember(record, "pubkey", "publicKey"); }
std::string SignatureOf(const Json& record) { return base::StringMember(record, "sig", "signature"); }

bool CheckWebSignature(const Json& record) {
    // Every member the web form signs must be present except the message, which may be empty.
    if (base::StringMember(record, "handle").empty() || PublicKeyOf(record).empty() || SignatureOf(record).empty() ||
        base::StringMember(record, "origin").empty() || base::StringMember(record, "path").empty() ||
        base::StringMember(record, "nonce").empty())
        return false;
    return VerifyMessageSignature(CanonicalMessage(record), PublicKeyOf(record), SignatureOf(record));
}

// Types whose handle names the writer itself.
bool IsSelfAddressed(const std::string& type) {
    return type == "message" || type == "thread_reply" || type == "whisper";
}

}  // namespace

std::string CurrentAlias() {
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    // The wallet mutex is held through the load and the paymail refresh, so the alias is read from
    // the same wallet state that was loaded.
    if (!wallet::LoadWallet(wallet)) return {};
    wallet::pairing::RefreshPaymailName(wallet, false);
    return wallet::pairing::NormalizeAlias(wallet.paymail);
}

namespace {

// Completes the record for `alias`, signs it with `sign` and checks it as a
// reader would.
base::Result<void> SignAs(
    Json& record, const std::string& alias,
    const std::function<base::Result<wallet::pairing::IdentitySignature>(const std::string&)>& sign) {
    // A record that is not an object is replaced by an empty object rather than refused.
    if (!record.is_object()) record = Json::object();
    if (IsWebType(base::StringMember(record, "type"))) {
        record["handle"] = alias;
        // Removing these members leaves a web record with only what WebMessage signs plus the key
        // and signature, which are set again below.
        for (const char* key : kWebDropped) record.erase(key);
    } else {
        record["actor"] = alias;
        record["paymail"] = alias + "@" + config::GetConfig().paymailDomain;
        const auto ts = record.find("ts");
        // A numeric ts set by the caller is kept; otherwise the current Unix time goes in.
        if (ts == record.end() || !ts->is_number()) record["ts"] = static_cast<int64_t>(std::time(nullptr));
    }

    const base::Result<wallet::pairing::IdentitySignature> signature = sign(CanonicalMessage(record));
    if (!signature.ok()) return signature.error();
    record["pubkey"] = signature->publicKeyHex;
    record["sig"] = signature->signatureBase64;
    // Checking the record as a reader would catches an identity key that differs from the one the
    // directory publishes. On failure the record keeps the pubkey and sig just set.
    if (!VerifyRecord(record))
        return base::Fail(base::ErrorKind::Refused,
                          "identity signature did not verify against " + config::GetConfig().platformHost + " PKI");
    return {};
}

}  // namespace

base::Result<void> SignRecord(Json& record) {
    const std::string alias = CurrentAlias();
    if (alias.empty()) return base::Fail(base::ErrorKind::Refused, "Connect Satchel");
    return SignAs(record, alias, wallet::pairing::IdentitySign);
}

base::Result<void> SignRecordWithKey(Json& record, const std::string& alias, const wallet::SecretKey& identityKey) {
    return SignAs(record, alias, [&identityKey](const std::string& message) {
        return wallet::pairing::SignWithIdentityKey(identityKey, message);
    });
}

bool CheckRecordSignature(const Json& record) {
    if (!record.is_object()) return false;
    const std::string rawType = base::StringMember(record, "type");
    if (IsWebType(rawType)) return CheckWebSignature(record);

    const std::string protocol = base::StringMember(record, "protocol");
    // Only the two protocol names are accepted. Web records are not tested here, because SignAs
    // removes their protocol member.
    if (protocol != kProtocol && protocol != kArtProtocol) return false;
    std::string channel = base::StringMember(record, "channel");
    if (channel.empty()) channel = base::StringMember(record, "location");
    const std::string type = base::TrimSpace(rawType);
    const std::string handle = base::StringMember(record, "handle");
    const std::string actor = base::StringMember(record, "actor");
    const std::string publicKey = PublicKeyOf(record);
    const std::string signature = SignatureOf(record);
    if (type.empty() || handle.empty() || actor.empty() || publicKey.empty() || signature.empty()) return false;
    // Whispers may have no channel; every other type needs one from "channel" or "location".
    if (channel.empty() && type != "whisper") return false;
    // For messages, thread replies and whispers, the handle must name the actor after normalising
    // and lower-casing, so "@Bob" and "bob" match.
    if (IsSelfAddressed(type) &&
        base::LowerAscii(NormalizeIdentity(actor)) != base::LowerAscii(NormalizeIdentity(handle)))
        return false;
    if (base::LooseIntegerMember(record, "ts") < 1) return false;
    return VerifyMessageSignature(CanonicalMessage(record), publicKey, signature);
}

bool CheckRecordWriter(const Json& record) {
    const std::optional<base::Bytes> key = DecodeKeyHex(PublicKeyOf(record));
    if (!key) return false;
    // Re-encoding gives the same hex form as the directory's cached key, so a "0x" prefix or
    // blanks in the record's key do not cause a mismatch.
    const std::string signer = base::HexEncode(*key);
    const std::string published =
        IsWebType(base::StringMember(record, "type"))
            ? LookupIdentityKey(base::StringMember(record, "handle"), "")
            : LookupIdentityKey(base::StringMember(record, "actor"), base::StringMember(record, "paymail"));
    // A directory that gives no key yields empty text, so the writer check fails rather than
    // passing unchecked.
    return !published.empty() && published == signer;
}

bool VerifyRecord(const Json& record) { return CheckRecordSignature(record) && CheckRecordWriter(record); }

}  // namespace relay
