// Looking at the record transactions of a board load side by side: fetch,
// take out the score record and check its signature, a bounded number of
// transactions at a time.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arcade {

// A tape longer than this (in hex) is not kept in memory between fetching a
// record and checking it; the check fetches the transaction again.
inline constexpr size_t kKeptTapeHex = 256u << 10;

struct TxLook {
    enum class Kind {
        Unfetched,  // no whole answer from either source: ask again next load
        NoRecord,   // no score record of this game with a valid signature
        Record,     // `record` holds one whose signature verified
    };
    Kind kind = Kind::Unfetched;
    nlohmann::json record;  // the board's members, and the tape when it is short
    int64_t height = 0;     // the transaction's block; 0 while in the mempool
    int64_t time = 0;       // the block's time, else when it was seen; 0 unknown
};

// Runs work(0) .. work(count - 1) on up to `threads` threads (the caller's
// among them) and returns when all are done.
void ForEachIndex(size_t count, int threads, const std::function<void(size_t)>& work);

// One transaction looked at.
TxLook LookAtTransaction(const std::string& txid);

// One result per id, in the ids' order; at most `threads` requests at once.
std::vector<TxLook> LookAtTransactions(const std::vector<std::string>& ids, int threads);

// The members of a record that the board and the checks read; the tape and
// anything else a writer added stay out.
nlohmann::json BoardFields(const nlohmann::json& record);

}  // namespace arcade
