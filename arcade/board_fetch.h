// Looking at the record transactions of a board load side by side: fetch,
// take out the score record and check its signature, a bounded number of
// transactions at a time.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arcade {

struct TxLook {
    enum class Kind {
        Unfetched,  // neither source answered: ask again next load
        NoRecord,   // no score record of this game with a valid signature
        Record,     // `record` holds one whose signature verified
    };
    Kind kind = Kind::Unfetched;
    nlohmann::json record;
};

// Runs work(0) .. work(count - 1) on up to `threads` threads (the caller's
// among them) and returns when all are done.
void ForEachIndex(size_t count, int threads, const std::function<void(size_t)>& work);

// One result per id, in the ids' order; at most `threads` requests at once.
std::vector<TxLook> LookAtTransactions(const std::vector<std::string>& ids, int threads);

}  // namespace arcade
