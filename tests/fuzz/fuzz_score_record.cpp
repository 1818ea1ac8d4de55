// The board's reading of a record from outside: the text of a data push
// parsed as JSON, looked for as a decoded transaction's score or payout
// output, and read as a record (fields, a payout's winners, canonical text,
// the signature check without the directory, the compact form). Nothing may
// crash or throw.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/board_sources.h"
#include "arcade/payout_record.h"
#include "base/json_members.h"
#include "relay/canonical.h"
#include "relay/fields.h"
#include "relay/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return 0;
    (void)arcade::FindScoreRecord(value);
    (void)arcade::FindRecordOfType(value, arcade::kPayoutRecordType);
    (void)arcade::ReadPayoutRecord(value);
    (void)relay::CanonicalMessage(value);
    (void)base::LooseIntegerMember(value, "score");
    (void)base::LooseIntegerMember(value, "ts");
    (void)base::StringMember(value, "pubkey", "publicKey");
    (void)relay::CheckRecordSignature(value);
    const std::string compact = relay::SerializeRecord(value);
    // What was read as JSON writes back as JSON.
    if (nlohmann::json::parse(compact, nullptr, false).is_discarded()) std::abort();
    return 0;
}
