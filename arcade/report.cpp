/*
 * Builds a report record addressed to the operator's handle, encrypts the text into it, signs it
 * and serialises it. Encryption runs before SignRecord, so the encrypted fields are already in the
 * record when it is signed.
 */
#include "arcade/report.h"

#include <array>

#include "arcade/score_record.h"
#include "base/result.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "relay/direct_message.h"
#include "relay/record.h"

namespace arcade {

base::Result<std::string> EncryptAndSignReport(const std::string& text, const RecordWriter& writer) {
    const config::Config& config = config::GetConfig();
    nlohmann::json record;
    record["protocol"] = relay::kProtocol;
    record["type"] = "report";
    record["app"] = "Wyrmstrike";
    record["handle"] = writer.alias;
    record["to_handle"] = config.operatorHandle;
    record["location"] = "arcade";
    record["game"] = kGameName;
    record["ts"] = writer.now;

    // Only the first message part carries the text; the other parts stay empty.
    std::array<std::string, relay::kMaxMessageParts> parts;
    parts[0] = text;
    const base::Result<void> encrypted =
        relay::EncryptDirectMessage(parts, writer.alias, config.operatorHandle, record);
    // An error without its own text falls back to the fixed message, while keeping the error's
    // kind.
    if (!encrypted.ok())
        return base::Fail(encrypted.kind(), encrypted.message().empty() ? kReportEncryptFailed : encrypted.message());
    const base::Result<void> signedRecord = relay::SignRecord(record);
    if (!signedRecord.ok())
        return base::Fail(signedRecord.kind(),
                          signedRecord.message().empty() ? kReportSignFailed : signedRecord.message());
    const std::string payload = relay::SerializeRecord(record);
    // An empty serialisation counts as a signing failure, so no empty payload is returned to be
    // paid for.
    if (payload.empty()) return base::Fail(base::ErrorKind::Failed, kReportSignFailed);
    return payload;
}

}  // namespace arcade
