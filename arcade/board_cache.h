// What earlier board loads learned about each record transaction, kept in
// the data folder: a transaction never changes, so neither its record nor
// that record's signature check needs doing twice. The writer's directory
// key is not kept here; it is checked on every load.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace arcade {

struct CachedTx {
    bool hasRecord = false;  // false: no score record of this game with a valid signature
    nlohmann::json record;   // the record's members the board reads; its signature has verified
};

// By txid.
using BoardCache = std::map<std::string, CachedTx>;

// "wyrmstrike_board.json" in the data folder.
std::string BoardCachePath();

// An unreadable or foreign file (another platform host) reads as empty.
BoardCache ReadBoardCache();
// Replaces the file whole.
bool WriteBoardCache(const BoardCache& cache);

}  // namespace arcade
