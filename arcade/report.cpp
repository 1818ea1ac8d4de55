#include "arcade/report.h"

#include <array>
#include <ctime>

#include "arcade/score_record.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "relay/direct_message.h"
#include "relay/record.h"

namespace arcade {

ReportPayload EncryptAndSignReport(const std::string& text) {
    const config::Config& config = config::GetConfig();
    const std::string alias = relay::CurrentAlias();
    nlohmann::json record;
    record["protocol"] = relay::kProtocol;
    record["type"] = "report";
    record["app"] = "Wyrmstrike";
    record["handle"] = alias;
    record["to_handle"] = config.operatorHandle;
    record["location"] = "arcade";
    record["game"] = kGameName;
    record["ts"] = static_cast<int64_t>(std::time(nullptr));

    ReportPayload out;
    std::array<std::string, relay::kMaxMessageParts> parts;
    parts[0] = text;
    if (!relay::EncryptDirectMessage(parts, alias, config.operatorHandle, record, &out.error)) {
        if (out.error.empty()) out.error = kReportEncryptFailed;
        return out;
    }
    if (!relay::SignRecord(record, &out.error)) {
        if (out.error.empty()) out.error = kReportSignFailed;
        return out;
    }
    out.payload = relay::SerializeRecord(record);
    if (out.payload.empty()) {
        out.error = kReportSignFailed;
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace arcade
