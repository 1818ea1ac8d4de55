/*
 * Lists and fetches the transactions behind the board. NextListingPage tries the platform oracle's
 * paged id list; while no answer has carried a "txids" array, one failure switches it to the
 * explorer's unconfirmed history, unspent list and confirmed history of the oracle address.
 * NextHistoryPage walks one address's explorer histories the same way. Both pass ids through
 * AppendTxids, which keeps only new 64-hex ids by way of the caller's seen set, and both stop at
 * kMaxListedIds. FetchTransaction asks the platform, then the explorer, accepting only replies
 * that IsWholeTransaction passes. FindRecordOfType then takes the first JSON record of a type from
 * an output's data push.
 */
#include "arcade/board_sources.h"

#include <cstdint>

#include "arcade/score_record.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "net/fetch.h"
#include "relay/data_push.h"
#include "relay/fields.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

// SIZE_MAX is never a real offset, so ExplorerList uses it to leave out the paging query.
constexpr size_t kNoPaging = SIZE_MAX;  // the unspent list is one answer

// Whatever this returns is lowercased and must then pass IsHexTxid in AppendTxids, so an element
// without a usable id is simply dropped.
std::string CandidateId(const Json& element) {
    if (element.is_string()) return element.get<std::string>();
    return base::StringMember(element, "tx_hash", "txid");
}

std::string OraclePage(size_t offset) {
    return config::PlatformUrl(std::string("/oi/oracle/") + kGameName +
                               "/txids?limit=" + std::to_string(kOraclePageIds) + "&offset=" + std::to_string(offset));
}

std::string ExplorerList(const std::string& address, const char* list, size_t offset) {
    std::string url = config::GetConfig().explorerBase + "/address/" + address + list;
    // For example, offset 200 on "/confirmed/history" gives
    // ".../confirmed/history?limit=100&offset=200".
    if (offset != kNoPaging) url += "?limit=" + std::to_string(kExplorerPageIds) + "&offset=" + std::to_string(offset);
    return url;
}

// One paged explorer history: appends its ids, moves its offset on and
// notes when it has no more. False when the list did not answer.
bool ReadHistory(const std::string& address, const char* list, size_t& offset, bool& done,
                 std::vector<std::string>& ids, std::set<std::string>& seen) {
    if (done) return true;
    const std::optional<Json> reply = net::FetchJson(ExplorerList(address, list, offset), net::kListReplyLimit);
    // The offset moves by the number of elements the list held, not by the new ids, so a page of
    // repeats still advances. A reply that failed counts 0 and so marks the list done. Example:
    // 100 elements moves the offset by 100 and the list goes on; 37 elements ends it.
    const size_t count = reply ? AppendTxids(*reply, ids, seen) : 0;
    offset += count;
    done = count < kExplorerPageIds;
    return reply.has_value();
}

}  // namespace

size_t AppendTxids(const Json& reply, std::vector<std::string>& ids, std::set<std::string>& seen) {
    const Json* list = nullptr;
    // A bare array, or else an object's "txids" array, else its "result" array; any other reply
    // counts 0.
    if (reply.is_array()) {
        list = &reply;
    } else if (reply.is_object()) {
        list = base::ArrayMember(reply, "txids");
        if (!list) list = base::ArrayMember(reply, "result");
    }
    if (!list) return 0;
    for (const Json& element : *list) {
        // The id goes into a URL path: nothing but hex digits goes there.
        const std::string id = base::LowerAscii(CandidateId(element));
        if (base::IsHexTxid(id) && seen.insert(id).second) ids.push_back(id);
    }
    // Rejected and repeated elements are counted too: a page of 1000 elements with 3 repeats still
    // reads as a full page.
    return list->size();
}

std::vector<std::string> NextListingPage(RecordListing& listing) {
    std::vector<std::string> ids;
    if (listing.done) return ids;
    // While undecided or on the oracle, the oracle is asked for every page; a reply with a "txids"
    // array, even an empty one, fixes the source as the oracle.
    if (listing.source != RecordListing::Source::Explorer) {
        const std::optional<Json> oracle = net::FetchJson(OraclePage(listing.oracleOffset), net::kListReplyLimit);
        if (oracle && oracle->is_object() && base::ArrayMember(*oracle, "txids")) {
            listing.source = RecordListing::Source::Oracle;
            const size_t count = AppendTxids(*oracle, ids, listing.seen);
            listing.oracleOffset += count;
            listing.done = count < kOraclePageIds;
        } else if (listing.source == RecordListing::Source::Oracle) {
            listing.done = true;  // the oracle stopped answering: keep what it gave
        } else {
            // The switch happens within this call, so the explorer block below still runs now and
            // this page is not empty.
            listing.source = RecordListing::Source::Explorer;
        }
    }
    if (listing.source == RecordListing::Source::Explorer) {
        const std::string& oracle = config::GetConfig().oracleAddress;
        // The unspent list has no paging, so it is read only on the first explorer page, before
        // either history has moved on.
        const bool first = listing.unconfirmedOffset == 0 && listing.confirmedOffset == 0;
        // ReadHistory's answer is ignored here: a list that fails is marked done, so a failure
        // only ends that list.
        ReadHistory(oracle, "/unconfirmed/history", listing.unconfirmedOffset, listing.unconfirmedDone, ids,
                    listing.seen);
        if (first) {
            if (const std::optional<Json> reply = net::FetchJson(ExplorerList(oracle, "/unspent", kNoPaging)))
                AppendTxids(*reply, ids, listing.seen);
        }
        ReadHistory(oracle, "/confirmed/history", listing.confirmedOffset, listing.confirmedDone, ids, listing.seen);
        // Only the two histories decide the end; the unspent list plays no part.
        listing.done = listing.unconfirmedDone && listing.confirmedDone;
    }
    // Only new ids count toward the cap. The page that crosses 50000 is still returned whole, and
    // only then does the listing end.
    listing.listed += ids.size();
    if (listing.listed >= kMaxListedIds) listing.done = true;
    return ids;
}

std::vector<std::string> NextHistoryPage(AddressHistory& history) {
    std::vector<std::string> ids;
    // The mempool's transactions are the newest; the confirmed ones follow.
    const bool answered = !history.unconfirmedDone
                              ? ReadHistory(history.address, "/unconfirmed/history", history.unconfirmedOffset,
                                            history.unconfirmedDone, ids, history.seen)
                              : ReadHistory(history.address, "/confirmed/history", history.confirmedOffset,
                                            history.confirmedDone, ids, history.seen);
    // Once set, `failed` stays set for the rest of the walk.
    history.failed = history.failed || !answered;
    history.listed += ids.size();
    // Marking both lists done makes done() true, so callers stop at the cap.
    if (history.listed >= kMaxListedIds) history.unconfirmedDone = history.confirmedDone = true;
    return ids;
}

bool IsWholeTransaction(const Json& tx, const std::string& txid) {
    if (!tx.is_object()) return false;
    const auto named = tx.find("txid");
    // A missing "txid" member passes; one that is present must be a string equal, once lowercased,
    // to the id asked for, which the caller has already lowercased.
    if (named != tx.end() && (!named->is_string() || base::LowerAscii(named->get<std::string>()) != txid)) return false;
    const Json* outputs = base::ArrayMember(tx, "vout");
    if (!outputs) return false;
    // One output without an object scriptPubKey holding a string "hex" rejects the whole reply.
    for (const Json& output : *outputs) {
        const auto script = output.is_object() ? output.find("scriptPubKey") : output.end();
        if (!output.is_object() || script == output.end() || !script->is_object()) return false;
        const auto hex = script->find("hex");
        if (hex == script->end() || !hex->is_string()) return false;
    }
    return true;
}

TxFetch FetchTransaction(const std::string& txid) {
    TxFetch fetch;
    const std::string id = base::LowerAscii(txid);
    if (!base::IsHexTxid(id)) {
        fetch.kind = TxFetch::Kind::Unknown;
        return fetch;
    }
    bool unknown = true;
    for (const std::string& url :
         {config::PlatformUrl("/oi/tx/" + id), config::GetConfig().explorerBase + "/tx/" + id}) {
        net::JsonReply reply = net::FetchJsonReply(url, net::kTransactionReplyLimit);
        if (reply.json && IsWholeTransaction(*reply.json, id)) {
            fetch.kind = TxFetch::Kind::Whole;
            fetch.tx = std::move(*reply.json);
            return fetch;
        }
        // The result is Unknown only when both sources answered 404. Any other status, or a 200
        // reply that is not whole, makes it Failed. Example: platform 404 and explorer 500 gives
        // Failed.
        unknown = unknown && reply.status == 404;
    }
    fetch.kind = unknown ? TxFetch::Kind::Unknown : TxFetch::Kind::Failed;
    return fetch;
}

int64_t BlockHeightOf(const Json& tx) {
    const std::optional<int64_t> height = base::IntegerMember(tx, "blockheight");
    // A missing, zero or negative height reads as 0, the mempool value.
    return height && *height > 0 ? *height : 0;
}

int64_t TimeOf(const Json& tx) {
    // The block time is preferred, then the seen time; a value that is missing or not positive
    // falls through, and the end result is 0.
    if (const std::optional<int64_t> block = base::IntegerMember(tx, "blocktime"); block && *block > 0) return *block;
    const std::optional<int64_t> seen = base::IntegerMember(tx, "time");
    return seen && *seen > 0 ? *seen : 0;
}

std::optional<Json> FindScoreRecord(const Json& transaction) { return FindRecordOfType(transaction, "arcade_score"); }

std::optional<Json> FindRecordOfType(const Json& transaction, const std::string& type) {
    const Json* outputs = transaction.is_object() ? base::ArrayMember(transaction, "vout") : nullptr;
    if (!outputs) return std::nullopt;
    for (const Json& output : *outputs) {
        if (!output.is_object()) continue;
        const auto script = output.find("scriptPubKey");
        if (script == output.end()) continue;
        const std::optional<std::string> data = relay::ExtractDataPush(base::StringMember(*script, "hex"));
        if (!data) continue;
        // Parsing without exceptions turns bad JSON into a discarded value, which is not an object
        // and is passed over; the first output whose record has the wanted type wins.
        Json record = Json::parse(*data, nullptr, /*allow_exceptions=*/false);
        if (record.is_object() && base::StringMember(record, "type") == type) return record;
    }
    return std::nullopt;
}

}  // namespace arcade
