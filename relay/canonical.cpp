/*
 * Builds the exact text a record's signature covers, choosing a layout by the record's "type": a
 * web layout for "web_gate" and "n_button", and otherwise a common header of type, channel,
 * handle, actor and ts followed by a body that depends on the type. ScoreBody and PayoutBody
 * supply that body for scores and payouts, and every other type signs its lower-cased "enc_pub".
 * SerializeRecord gives the compact text that travels on-chain. Signing and checking in record.cpp
 * both call CanonicalMessage, so any change here changes what every signature covers.
 */
#include "relay/canonical.h"

#include "base/json_members.h"
#include "base/text.h"

namespace relay {
namespace {

// Fields are joined by "|" in a fixed order: game and entry are lower-cased, score and week are
// read loosely as integers, and pay_addr is kept exactly as written.
std::string ScoreBody(const Json& record) {
    std::string body = base::LowerAscii(base::StringMember(record, "game")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "score")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "week")) + "|" +
                       base::LowerAscii(base::StringMember(record, "entry")) + "|" +
                       base::StringMember(record, "pay_addr");
    // The tape itself is not signed; its hash stands for it.
    const std::string tapeHash = base::LowerAscii(base::StringMember(record, "tape_hash"));
    // An empty or absent tape hash adds nothing, so game "Orb", score 12 and week 3 give
    // "orb|12|3|" then entry and pay_addr, plus "|" and the hash only when one is present.
    if (!tapeHash.empty()) body += "|" + tapeHash;
    return body;
}

// The week, the pot and its fee, and each winner's place, record and share
// in order: a signed payout cannot be read as paying anyone else.
std::string PayoutBody(const Json& record) {
    std::string body = base::LowerAscii(base::StringMember(record, "game")) + "|" +
                       base::TrimSpace(base::StringMember(record, "week")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "pot")) + "|" +
                       std::to_string(base::LooseIntegerMember(record, "fee")) + "|";
    // Winners keep their array order and are separated by ","; each one is handle:txid:amount,
    // e.g. "bob:ab12:500". With no "winners" array the body ends with the "|" after the fee.
    if (const Json* winners = base::ArrayMember(record, "winners")) {
        for (size_t i = 0; i < winners->size(); ++i) {
            const Json& w = (*winners)[i];
            if (i > 0) body += ",";
            body += base::LowerAscii(NormalizeIdentity(base::StringMember(w, "handle"))) + ":" +
                    base::LowerAscii(base::StringMember(w, "txid")) + ":" +
                    std::to_string(base::LooseIntegerMember(w, "amount"));
        }
    }
    return body;
}

std::string WebMessage(const Json& record, const std::string& type) {
    std::string handle = base::StringMember(record, "handle");
    // Only one leading "@" is dropped here and nothing is trimmed; origin, path, message and nonce
    // go in exactly as stored, so any change to them after signing breaks the signature.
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
    // A record with no "channel" falls back to "location". CheckRecordSignature picks the same
    // member, so signer and reader agree.
    if (channel.empty()) channel = base::StringMember(record, "location");
    const std::string body = rawType == "arcade_score"    ? ScoreBody(record)
                             : rawType == "arcade_payout" ? PayoutBody(record)
                                                          : base::LowerAscii(base::StringMember(record, "enc_pub"));
    // The type is trimmed but keeps its case, while channel, handle and actor are also lower-cased
    // and lose a leading "@" or "$".
    return "QX1|" + base::TrimSpace(rawType) + "|" + base::LowerAscii(base::TrimSpace(channel)) + "|" +
           base::LowerAscii(NormalizeIdentity(base::StringMember(record, "handle"))) + "|" +
           base::LowerAscii(NormalizeIdentity(base::StringMember(record, "actor"))) + "|" +
           std::to_string(base::LooseIntegerMember(record, "ts")) + "|" + body;
}

std::string SerializeRecord(const Json& record) {
    try {
        // dump() throws on strings that are not valid UTF-8, and the empty result tells the caller
        // that the record cannot be written.
        return record.dump();
    } catch (const Json::exception&) {
        return {};
    }
}

}  // namespace relay
