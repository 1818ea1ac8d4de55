// Faults a test switches on for named paths, so clients meet the failures of
// real services on demand: answer 429 a number of times, answer an HTML
// error page, or hold the answer back before handling the request; and, on
// the paths that broadcast, take a transaction in but hold its answer past
// the client's patience, answer "Missing inputs" without looking at it, or
// accept it under another txid. Kept in memory only.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace devnet {

enum class FaultKind {
    RateLimit,       // 429 before the request is handled
    HtmlError,       // an HTML error page before the request is handled
    Delay,           // a pause before the request is handled
    AcceptThenDrop,  // the broadcast is handled, then its answer held delayMs
    MissingInputs,   // the broadcast is answered "Missing inputs", nothing stored
    WrongTxid,       // the broadcast is handled, its answer names another txid
};

// Where a fault acts: before any handler runs, or inside a broadcast.
enum class FaultStage { Request, Broadcast };

FaultStage StageOf(FaultKind kind);

// The paths that broadcast a transaction: only they act on broadcast faults.
inline constexpr const char* kBroadcastPaths[] = {"/oi/submit", "/v1/bsv/main/tx/raw", "/v1/tx"};

struct Fault {
    std::string path;  // exact request path, or a prefix when it ends with "*"
    FaultKind kind = FaultKind::RateLimit;
    int remaining = 1;  // answers left; 0: every request until cleared
    int status = 502;   // HtmlError only
    int delayMs = 0;    // Delay and AcceptThenDrop only
};

struct Faults {
    std::mutex mutex;
    std::vector<Fault> list;
};

// Reads {"path", "kind": "rate_limit" | "html" | "delay" | "accept_then_drop" |
// "missing_inputs" | "wrong_txid", "times" (default 1, 0 = until cleared),
// "status" (html, default 502), "delay_ms" (delay; accept_then_drop, where it
// is required)}; Invalid with the member at fault, and for a broadcast kind
// whose path matches none of kBroadcastPaths (it would never act).
base::Result<Fault> ParseFault(const nlohmann::json& body);

void AddFault(Faults& faults, Fault fault);
void ClearFaults(Faults& faults);
nlohmann::json FaultsJson(Faults& faults);

// The first fault of `stage` set for `path`, with one use taken from it.
std::optional<Fault> TakeFault(Faults& faults, const std::string& path, FaultStage stage);

// The page an HtmlError fault answers with.
std::string ErrorPage(int status);

}  // namespace devnet
