// What earlier board loads learned about each record transaction, kept in
// the data folder. A transaction never changes, so neither its record, nor
// that record's signature, nor what its tape replays to needs checking twice;
// a settled entry payment (mined, or known not to pay) is kept beside it.
// The writer's directory key and frozen state are not kept: they are asked
// again under their own 30-minute rule.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/board_fetch.h"
#include "arcade/entry_check.h"
#include "arcade/record_verdict.h"

namespace arcade {

struct CachedTx {
    TxLook look;       // kind NoRecord or Record; the record without its tape
    TapeFacts tape;    // Unchecked until the tape has been replayed
    EntryFacts entry;  // Unchecked unless settled
};

// By txid.
using BoardCache = std::map<std::string, CachedTx>;

struct BoardCacheFile {
    BoardCache txs;
    std::string best;  // txid of the highest counted record seen, kept across weeks
};

// "wyrmstrike_board.json" in the data folder.
std::string BoardCachePath();

// An unreadable or foreign file (another platform host, another version)
// reads as empty.
BoardCacheFile ReadBoardCache();
// Replaces the file whole.
bool WriteBoardCache(const BoardCacheFile& cache);

}  // namespace arcade
