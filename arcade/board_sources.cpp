#include "arcade/board_sources.h"

#include "arcade/score_record.h"
#include "base/json_members.h"
#include "config/config.h"
#include "net/fetch.h"
#include "relay/data_push.h"
#include "relay/fields.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

constexpr size_t kTxidLength = 64;

std::string CandidateId(const Json& element) {
    if (element.is_string()) return element.get<std::string>();
    return base::StringMember(element, "tx_hash", "txid");
}

}  // namespace

void AppendTxids(const Json& reply, std::vector<std::string>& ids, std::set<std::string>& seen) {
    const Json* list = nullptr;
    if (reply.is_array()) {
        list = &reply;
    } else if (reply.is_object()) {
        list = base::ArrayMember(reply, "txids");
        if (!list) list = base::ArrayMember(reply, "result");
    }
    if (!list) return;
    for (const Json& element : *list) {
        if (ids.size() >= kMaxBoardTxids) return;
        const std::string id = CandidateId(element);
        if (id.size() == kTxidLength && seen.insert(id).second) ids.push_back(id);
    }
}

std::vector<std::string> CollectRecordTxids() {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const std::optional<Json> oracle =
        net::FetchJson(config::PlatformUrl(std::string("/oi/oracle/") + kGameName + "/txids?limit=2000&offset=0"));
    if (oracle && oracle->is_object() && base::ArrayMember(*oracle, "txids")) {
        AppendTxids(*oracle, ids, seen);
        return ids;
    }
    const config::Config& config = config::GetConfig();
    const std::string address = config.explorerBase + "/address/" + config.oracleAddress;
    for (const char* list : {"/unconfirmed/history?limit=50", "/unspent", "/confirmed/history?limit=50"}) {
        if (const std::optional<Json> reply = net::FetchJson(address + list)) AppendTxids(*reply, ids, seen);
    }
    return ids;
}

std::optional<Json> FetchTransaction(const std::string& txid) {
    if (std::optional<Json> tx = net::FetchJson(config::PlatformUrl("/oi/tx/" + txid))) return tx;
    return net::FetchJson(config::GetConfig().explorerBase + "/tx/" + txid);
}

std::optional<Json> FindScoreRecord(const Json& transaction) {
    const Json* outputs = transaction.is_object() ? base::ArrayMember(transaction, "vout") : nullptr;
    if (!outputs) return std::nullopt;
    for (const Json& output : *outputs) {
        if (!output.is_object()) continue;
        const auto script = output.find("scriptPubKey");
        if (script == output.end()) continue;
        const std::optional<std::string> data = relay::ExtractDataPush(base::StringMember(*script, "hex"));
        if (!data) continue;
        Json record = Json::parse(*data, nullptr, /*allow_exceptions=*/false);
        if (record.is_object() && base::StringMember(record, "type") == "arcade_score") return record;
    }
    return std::nullopt;
}

}  // namespace arcade
