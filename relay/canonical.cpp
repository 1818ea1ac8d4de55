#include "relay/canonical.h"

#include "base/json_members.h"
#include "base/text.h"

namespace relay {
namespace {

std::string ScoreBody(const Json& record) {
    std::string body = base::LowerAscii(base::StringMember(record, "game")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "score")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "week")) + "|" +
                       base::LowerAscii(base::StringMember(record, "entry")) + "|" +
                       base::StringMember(record, "pay_addr");
    // The tape itself is not signed; its hash stands for it.
    const std::string tapeHash = base::LowerAscii(base::StringMember(record, "tape_hash"));
    if (!tapeHash.empty()) body += "|" + tapeHash;
    return body;
}

std::string WebMessage(const Json& record, const std::string& type) {
    std::string handle = base::StringMember(record, "handle");
    if (!handle.empty() && handle[0] == '@') handle.erase(0, 1);
    handle = base::LowerAscii(handle);
    return "QX1|" + type + "|" + handle + "|" + base::StringMember(record, "origin") + "|" +
           base::StringMember(record, "path") + "|" + base::StringMember(record, "message") + "|" +
           base::StringMember(record, "nonce");
}

}  // namespace

bool IsWebType(const std::string& type) { return type == "web_gate" || type == "n_button"; }

std::string CanonicalMessage(const Json& record) {
    const std::string rawType = base::StringMember(record, "type");
    if (IsWebType(rawType)) return WebMessage(record, rawType);

    std::string channel = base::StringMember(record, "channel");
    if (channel.empty()) channel = base::StringMember(record, "location");
    const std::string body =
        rawType == "arcade_score" ? ScoreBody(record) : base::LowerAscii(base::StringMember(record, "enc_pub"));
    return "QX1|" + base::TrimSpace(rawType) + "|" + base::LowerAscii(base::TrimSpace(channel)) + "|" +
           base::LowerAscii(NormalizeIdentity(base::StringMember(record, "handle"))) + "|" +
           base::LowerAscii(NormalizeIdentity(base::StringMember(record, "actor"))) + "|" +
           std::to_string(base::LooseIntegerMember(record, "ts")) + "|" + body;
}

std::string SerializeRecord(const Json& record) {
    try {
        return record.dump();
    } catch (const Json::exception&) {
        return {};
    }
}

}  // namespace relay
