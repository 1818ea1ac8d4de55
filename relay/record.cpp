#include "relay/record.h"

#include <ctime>
#include <mutex>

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

std::string PublicKeyOf(const Json& record) { return StringField(record, "pubkey", "publicKey"); }
std::string SignatureOf(const Json& record) { return StringField(record, "sig", "signature"); }

bool CheckWebSignature(const Json& record) {
    if (StringField(record, "handle").empty() || PublicKeyOf(record).empty() || SignatureOf(record).empty() ||
        StringField(record, "origin").empty() || StringField(record, "path").empty() ||
        StringField(record, "nonce").empty())
        return false;
    return VerifyMessageSignature(CanonicalMessage(record), PublicKeyOf(record), SignatureOf(record));
}

// Types whose handle names the writer itself.
bool IsSelfAddressed(const std::string& type) {
    return type == "message" || type == "thread_reply" || type == "whisper";
}

}  // namespace

std::string CurrentAlias() {
    std::lock_guard<std::mutex> lock(qx::WalletMutex());
    qx::WalletState& wallet = qx::ProcessWallet();
    if (!qx::LoadWallet(wallet)) return {};
    qx::RefreshPaymailName(wallet, false);
    return qx::NormalizeAlias(wallet.paymail);
}

bool SignRecord(Json& record, std::string* error) {
    const std::string alias = CurrentAlias();
    if (alias.empty()) {
        *error = "Connect Satchel";
        return false;
    }
    if (!record.is_object()) record = Json::object();
    if (IsWebType(StringField(record, "type"))) {
        record["handle"] = alias;
        for (const char* key : kWebDropped) record.erase(key);
    } else {
        record["actor"] = alias;
        record["paymail"] = alias + "@" + cfg::GetConfig().paymailDomain;
        const auto ts = record.find("ts");
        if (ts == record.end() || !ts->is_number()) record["ts"] = static_cast<int64_t>(std::time(nullptr));
    }

    std::string publicKey, signature;
    if (!qx::IdentitySign(CanonicalMessage(record), &publicKey, &signature, error)) return false;
    record["pubkey"] = publicKey;
    record["sig"] = signature;
    if (!VerifyRecord(record)) {
        *error = "identity signature did not verify against " + cfg::GetConfig().platformHost + " PKI";
        return false;
    }
    return true;
}

bool CheckRecordSignature(const Json& record) {
    if (!record.is_object()) return false;
    const std::string rawType = StringField(record, "type");
    if (IsWebType(rawType)) return CheckWebSignature(record);

    const std::string protocol = StringField(record, "protocol");
    if (protocol != kProtocol && protocol != kArtProtocol) return false;
    std::string channel = StringField(record, "channel");
    if (channel.empty()) channel = StringField(record, "location");
    const std::string type = TrimSpace(rawType);
    const std::string handle = StringField(record, "handle");
    const std::string actor = StringField(record, "actor");
    const std::string publicKey = PublicKeyOf(record);
    const std::string signature = SignatureOf(record);
    if (type.empty() || handle.empty() || actor.empty() || publicKey.empty() || signature.empty()) return false;
    if (channel.empty() && type != "whisper") return false;
    if (IsSelfAddressed(type) && LowerBytes(NormalizeIdentity(actor)) != LowerBytes(NormalizeIdentity(handle)))
        return false;
    if (IntField(record, "ts") < 1) return false;
    return VerifyMessageSignature(CanonicalMessage(record), publicKey, signature);
}

bool CheckRecordWriter(const Json& record) {
    const std::optional<qx::Bytes> key = DecodeKeyHex(PublicKeyOf(record));
    if (!key) return false;
    const std::string signer = qx::HexEncode(*key);
    const std::string published = IsWebType(StringField(record, "type"))
                                      ? LookupIdentityKey(StringField(record, "handle"), "")
                                      : LookupIdentityKey(StringField(record, "actor"), StringField(record, "paymail"));
    return !published.empty() && published == signer;
}

bool VerifyRecord(const Json& record) { return CheckRecordSignature(record) && CheckRecordWriter(record); }

}  // namespace relay
