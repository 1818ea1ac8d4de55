#include "relay/canonical.h"

namespace relay {
namespace {

std::string ScoreBody(const Json& record) {
    std::string body = LowerBytes(StringField(record, "game")) + "|" + std::to_string(IntField(record, "score")) + "|" +
                       std::to_string(IntField(record, "week")) + "|" + LowerBytes(StringField(record, "entry")) + "|" +
                       StringField(record, "pay_addr");
    // The tape itself is not signed; its hash stands for it.
    const std::string tapeHash = LowerBytes(StringField(record, "tape_hash"));
    if (!tapeHash.empty()) body += "|" + tapeHash;
    return body;
}

std::string WebMessage(const Json& record, const std::string& type) {
    std::string handle = StringField(record, "handle");
    if (!handle.empty() && handle[0] == '@') handle.erase(0, 1);
    handle = LowerBytes(handle);
    return "QX1|" + type + "|" + handle + "|" + StringField(record, "origin") + "|" + StringField(record, "path") +
           "|" + StringField(record, "message") + "|" + StringField(record, "nonce");
}

}  // namespace

bool IsWebType(const std::string& type) { return type == "web_gate" || type == "n_button"; }

std::string CanonicalMessage(const Json& record) {
    const std::string rawType = StringField(record, "type");
    if (IsWebType(rawType)) return WebMessage(record, rawType);

    std::string channel = StringField(record, "channel");
    if (channel.empty()) channel = StringField(record, "location");
    const std::string body = rawType == "arcade_score" ? ScoreBody(record) : LowerBytes(StringField(record, "enc_pub"));
    return "QX1|" + TrimSpace(rawType) + "|" + LowerBytes(TrimSpace(channel)) + "|" +
           LowerBytes(NormalizeIdentity(StringField(record, "handle"))) + "|" +
           LowerBytes(NormalizeIdentity(StringField(record, "actor"))) + "|" + std::to_string(IntField(record, "ts")) +
           "|" + body;
}

std::string SerializeRecord(const Json& record) {
    try {
        return record.dump();
    } catch (const Json::exception&) {
        return {};
    }
}

}  // namespace relay
