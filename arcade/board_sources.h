// Where the weekly board's records come from: the ids of the transactions
// that paid the oracle address (the platform's oracle, else the explorer's
// lists), page by page, each transaction's decoded form, and the score record
// inside it. Any address's history is walked the same way.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace arcade {

inline constexpr size_t kOraclePageIds = 1000;
inline constexpr size_t kExplorerPageIds = 100;
// However long a broken or hostile list goes on, a load stops here.
inline constexpr size_t kMaxListedIds = 50000;

// Where a load is in the lists of the oracle address, newest first.
struct RecordListing {
    enum class Source { Undecided, Oracle, Explorer };
    Source source = Source::Undecided;
    size_t oracleOffset = 0;
    size_t confirmedOffset = 0, unconfirmedOffset = 0;
    bool confirmedDone = false, unconfirmedDone = false;
    bool done = false;  // nothing more is listed
    std::set<std::string> seen;
    size_t listed = 0;  // distinct ids handed out
};

// The next page of ids not handed out before. The oracle is asked first;
// when it answers with a "txids" array (even an empty one) the listing keeps
// to it, otherwise it reads the explorer's unconfirmed history, unspent list
// and confirmed history of the oracle address. Sets `done` when a source
// answered a short page or did not answer.
std::vector<std::string> NextListingPage(RecordListing& listing);

// A walk through one address's transactions on the explorer, newest first:
// its unconfirmed history, then its confirmed history, a page at a time.
struct AddressHistory {
    std::string address;
    size_t unconfirmedOffset = 0, confirmedOffset = 0;
    bool unconfirmedDone = false, confirmedDone = false;
    std::set<std::string> seen;
    size_t listed = 0;
    bool failed = false;  // a list did not answer: the walk ended early

    bool done() const { return unconfirmedDone && confirmedDone; }
};

// The next page of ids not handed out before; a list that does not answer
// counts as ended.
std::vector<std::string> NextHistoryPage(AddressHistory& history);

// Appends the ids of one list reply: an array, or the "txids" (else
// "result") array of an object; elements are id strings or objects with
// "tx_hash" (else "txid"); only ids of 64 hex digits count, repeats are
// dropped. Answers the number of elements the list held, so that a caller
// can tell a full page from the last one.
size_t AppendTxids(const nlohmann::json& reply, std::vector<std::string>& ids, std::set<std::string>& seen);

struct TxFetch {
    enum class Kind {
        Whole,    // `tx` is the decoded transaction with every output's script
        Unknown,  // every source answered that it does not know the id
        Failed,   // no whole answer: ask again later
    };
    Kind kind = Kind::Failed;
    nlohmann::json tx;
};

// The decoded transaction from the platform, else from the explorer; an id
// that is not 64 hex digits is Unknown without a request.
TxFetch FetchTransaction(const std::string& txid);

// A decoded transaction is whole when it names this txid (if it names one)
// and every output carries its script as hex: an answer cut short or with
// scripts left out must not be taken for "no record".
bool IsWholeTransaction(const nlohmann::json& tx, const std::string& txid);

// The transaction's block height (0: still in the mempool) and its time
// (the block's time, else when it was seen; 0 when not given).
int64_t BlockHeightOf(const nlohmann::json& tx);
int64_t TimeOf(const nlohmann::json& tx);

// The record of the first data output whose data is a JSON object of type
// "arcade_score".
std::optional<nlohmann::json> FindScoreRecord(const nlohmann::json& transaction);
// The same for records of `type`.
std::optional<nlohmann::json> FindRecordOfType(const nlohmann::json& transaction, const std::string& type);

}  // namespace arcade
