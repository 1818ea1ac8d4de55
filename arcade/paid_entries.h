// The entries this installation paid for and has not played yet. They live in
// the game's UI state file ("entries": [{"txid", "state", "at"}]) so that a
// paid run survives a closed window or a crash: the game offers them at
// start-up and `wyrmstrike-cli status` lists them. An entry is noted pending
// before its transaction goes out and paid once a service took it. Every
// change is a read-modify-write of the file under its lock file, so the game
// and wyrmstrike-cli can both change it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"
#include "wallet/pay.h"

namespace arcade {

inline constexpr const char* kUiStateFileName = "wyrmstrike_ui.json";

// The data folder + "/wyrmstrike_ui.json".
std::string UiStateFilePath();

enum class EntryState {
    Pending,  // sent, not confirmed by any service: it may still go through
    Paid,     // the network has it: a run may start from it
};

struct PaidEntry {
    std::string txid;
    EntryState state = EntryState::Pending;
    int64_t at = 0;  // Unix seconds when it was noted
};

const char* EntryStateName(EntryState state);

// The entries of the file at `path`; malformed ones are left out.
std::vector<PaidEntry> ReadPaidEntries(const std::string& path);
// Adds the entry, or updates the one with its txid.
base::Result<void> NotePaidEntry(const std::string& path, const PaidEntry& entry);
// Removes the entry with `txid` (its run started, or it was never sent).
base::Result<void> ForgetPaidEntry(const std::string& path, const std::string& txid);

// The whole file at `path`; a missing or damaged one (anything but a JSON
// object) reads as an empty object.
nlohmann::json ReadUiStateDocument(const std::string& path);

// Writes `doc` whole as the file at `path` (mode 0600, never half-written),
// its "entries" taken from the file as it is now: they change only through
// the calls above. Other members are the caller's.
bool WriteUiStateDocument(const std::string& path, nlohmann::json& doc);

// Pays the entry fee from the connected wallet with the entry noted in the
// file at `path` throughout: pending before the transaction goes out, paid
// when a service took it, forgotten when every service refused it.
wallet::PaymentResult EnterArcade(const std::string& path);

// Asks the network about every pending entry: known → paid; answered absent
// ten minutes after it was noted → forgotten (the wallet gives its coins
// back); no answer → kept.
// Blocks on the network. Answers the entries left.
std::vector<PaidEntry> SettlePaidEntries(const std::string& path, int64_t now);

}  // namespace arcade
