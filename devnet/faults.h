// Faults a test switches on for named paths, so clients meet the failures of
// real services on demand: answer 429 a number of times, answer an HTML
// error page, or hold the answer back. Kept in memory only.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace devnet {

enum class FaultKind { RateLimit, HtmlError, Delay };

struct Fault {
    std::string path;  // exact request path, or a prefix when it ends with "*"
    FaultKind kind = FaultKind::RateLimit;
    int remaining = 1;  // answers left; 0: every request until cleared
    int status = 502;   // HtmlError only
    int delayMs = 0;    // Delay only
};

struct Faults {
    std::mutex mutex;
    std::vector<Fault> list;
};

// Reads {"path", "kind": "rate_limit" | "html" | "delay", "times" (default 1,
// 0 = until cleared), "status" (html, default 502), "delay_ms" (delay)};
// Invalid with the member at fault.
base::Result<Fault> ParseFault(const nlohmann::json& body);

void AddFault(Faults& faults, Fault fault);
void ClearFaults(Faults& faults);
nlohmann::json FaultsJson(Faults& faults);

// The first fault set for `path`, with one use taken from it.
std::optional<Fault> TakeFault(Faults& faults, const std::string& path);

// The page an HtmlError fault answers with.
std::string ErrorPage(int status);

}  // namespace devnet
