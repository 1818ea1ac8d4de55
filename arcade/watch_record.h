// A score record fetched to be watched: the transaction looked up by its id,
// its record read, and what the record claims (who played, from which entry,
// what score) with the tape that lets the run be played again.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"
#include "game/tape.h"

namespace arcade {

struct WatchRecord {
    std::string txid;   // the record's transaction
    std::string entry;  // the entry payment the run was seeded from
    std::string name;   // the name the board shows for its writer
    int64_t score = 0;  // the score the record claims
    game::InputTape tape;
};

// What a record holds for watching. A record of another game, one whose
// signature does not hold, or whose tape is missing, is not its signed
// hash's tape or does not read, is refused with the reason.
base::Result<WatchRecord> ReadWatchRecord(const std::string& txid, const nlohmann::json& record);

// Fetches transaction `txid` from the platform, else the explorer, and reads
// its score record. Blocks on the network: call it from a worker.
base::Result<WatchRecord> FetchWatchRecord(const std::string& txid);

}  // namespace arcade
