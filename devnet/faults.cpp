/*
 * Parses, stores and hands out test faults. ParseFault checks a JSON request and yields a Fault;
 * AddFault and ClearFaults change the shared list, FaultsJson reports it, and TakeFault lets a
 * handler claim the first fault for its path and stage while counting one use off it. Every access
 * to the list holds the Faults mutex, so request threads can add, list and take faults
 * concurrently. Kind names map both ways through one table.
 */
#include "devnet/faults.h"

namespace devnet {
namespace {

// The longest hold a Delay or AcceptThenDrop fault may ask for: 120000 ms, two minutes.
constexpr int kMaxDelayMs = 120'000;

bool Matches(const std::string& pattern, const std::string& path) {
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

struct KindName {
    FaultKind kind;
    const char* name;
};

// One table serves both NameOf and KindNamed, so a new kind needs only one entry here to be both
// parsed and reported.
constexpr KindName kKindNames[] = {
    {FaultKind::RateLimit, "rate_limit"},
    {FaultKind::HtmlError, "html"},
    {FaultKind::Delay, "delay"},
    {FaultKind::AcceptThenDrop, "accept_then_drop"},
    {FaultKind::MissingInputs, "missing_inputs"},
    {FaultKind::WrongTxid, "wrong_txid"},
};

const char* NameOf(FaultKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "";
}

std::optional<FaultKind> KindNamed(const std::string& name) {
    for (const KindName& entry : kKindNames) {
        if (name == entry.name) return entry.kind;
    }
    return std::nullopt;
}

// These are the kinds that use delayMs, which is why only they report delay_ms.
bool HoldsAnswer(FaultKind kind) { return kind == FaultKind::Delay || kind == FaultKind::AcceptThenDrop; }

bool MatchesABroadcastPath(const std::string& pattern) {
    for (const char* path : kBroadcastPaths) {
        if (Matches(pattern, path)) return true;
    }
    return false;
}

// An absent member succeeds and leaves *value at its default. A non-integer such as 2.5 or "3", or
// a number outside [min, max], fails.
bool IntMember(const nlohmann::json& body, const char* name, int min, int max, int* value) {
    const auto found = body.find(name);
    if (found == body.end()) return true;
    if (!found->is_number_integer()) return false;
    const int64_t number = found->get<int64_t>();
    if (number < min || number > max) return false;
    *value = static_cast<int>(number);
    return true;
}

base::Error BadMember(std::string message) { return base::Fail(base::ErrorKind::Invalid, std::move(message)); }

}  // namespace

FaultStage StageOf(FaultKind kind) {
    switch (kind) {
        case FaultKind::RateLimit:
        case FaultKind::HtmlError:
        case FaultKind::Delay:
            return FaultStage::Request;
        case FaultKind::AcceptThenDrop:
        case FaultKind::MissingInputs:
        case FaultKind::WrongTxid:
            break;
    }
    // Reached by the three broadcast kinds, which break out of the switch.
    return FaultStage::Broadcast;
}

base::Result<Fault> ParseFault(const nlohmann::json& body) {
    Fault fault;
    const auto path = body.find("path");
    if (path == body.end() || !path->is_string() || path->get<std::string>().empty() ||
        path->get<std::string>()[0] != '/') {
        return BadMember("path must be a request path starting with /");
    }
    fault.path = path->get<std::string>();
    const auto kind = body.find("kind");
    const std::optional<FaultKind> named =
        kind != body.end() && kind->is_string() ? KindNamed(kind->get<std::string>()) : std::nullopt;
    if (!named) {
        return BadMember("kind must be rate_limit, html, delay, accept_then_drop, missing_inputs or wrong_txid");
    }
    fault.kind = *named;
    // Checked before the counts, so a broadcast kind on a path that never broadcasts is refused
    // instead of lying unused in the list.
    if (StageOf(fault.kind) == FaultStage::Broadcast && !MatchesABroadcastPath(fault.path)) {
        return BadMember(std::string(NameOf(fault.kind)) + " acts only on /oi/submit, /v1/bsv/main/tx/raw and /v1/tx");
    }
    if (!IntMember(body, "times", 0, 1'000'000, &fault.remaining)) {
        return BadMember("times must be an integer from 0 (until cleared) up");
    }
    // Read for any kind, though only HtmlError answers with it.
    if (!IntMember(body, "status", 400, 599, &fault.status)) return BadMember("status must be an HTTP error status");
    if (!IntMember(body, "delay_ms", 0, kMaxDelayMs, &fault.delayMs)) {
        return BadMember("delay_ms must be 0 to " + std::to_string(kMaxDelayMs));
    }
    // Without a hold the answer arrives in time and nothing goes wrong.
    if (fault.kind == FaultKind::AcceptThenDrop && fault.delayMs == 0) {
        return BadMember("accept_then_drop needs delay_ms, how long the answer is held (1 to " +
                         std::to_string(kMaxDelayMs) + ")");
    }
    return fault;
}

void AddFault(Faults& faults, Fault fault) {
    std::lock_guard lock(faults.mutex);
    faults.list.push_back(std::move(fault));
}

void ClearFaults(Faults& faults) {
    std::lock_guard lock(faults.mutex);
    faults.list.clear();
}

nlohmann::json FaultsJson(Faults& faults) {
    std::lock_guard lock(faults.mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const Fault& fault : faults.list) {
        nlohmann::json entry = {{"path", fault.path}, {"kind", NameOf(fault.kind)}, {"times", fault.remaining}};
        if (fault.kind == FaultKind::HtmlError) entry["status"] = fault.status;
        if (HoldsAnswer(fault.kind)) entry["delay_ms"] = fault.delayMs;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<Fault> TakeFault(Faults& faults, const std::string& path, FaultStage stage) {
    std::lock_guard lock(faults.mutex);
    for (auto it = faults.list.begin(); it != faults.list.end(); ++it) {
        if (StageOf(it->kind) != stage || !Matches(it->path, path)) continue;
        // Copied before the count changes, so the caller sees the remaining count as it stood
        // before this use.
        Fault taken = *it;
        // A count of 1 is the last use and removes the fault; 0 means until cleared and is left
        // alone. Returning right after erase keeps the loop from touching the erased iterator.
        if (it->remaining == 1) {
            faults.list.erase(it);
        } else if (it->remaining > 1) {
            --it->remaining;
        }
        return taken;
    }
    return std::nullopt;
}

// The status appears in both the title and the heading; 429, for example, gives "429 Error".
std::string ErrorPage(int status) {
    const std::string code = std::to_string(status);
    return "<!DOCTYPE html>\n<html><head><title>" + code + " Error</title></head>\n<body><h1>" + code +
           " Error</h1><p>The server could not answer this request.</p></body></html>\n";
}

}  // namespace devnet
