#include "devnet/faults.h"

namespace devnet {
namespace {

constexpr int kMaxDelayMs = 120'000;

bool Matches(const std::string& pattern, const std::string& path) {
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

const char* KindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::RateLimit:
            return "rate_limit";
        case FaultKind::HtmlError:
            return "html";
        case FaultKind::Delay:
            return "delay";
    }
    return "";
}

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

base::Result<Fault> ParseFault(const nlohmann::json& body) {
    Fault fault;
    const auto path = body.find("path");
    if (path == body.end() || !path->is_string() || path->get<std::string>().empty() ||
        path->get<std::string>()[0] != '/') {
        return BadMember("path must be a request path starting with /");
    }
    fault.path = path->get<std::string>();
    const auto kind = body.find("kind");
    const std::string name = kind != body.end() && kind->is_string() ? kind->get<std::string>() : "";
    if (name == "rate_limit") {
        fault.kind = FaultKind::RateLimit;
    } else if (name == "html") {
        fault.kind = FaultKind::HtmlError;
    } else if (name == "delay") {
        fault.kind = FaultKind::Delay;
    } else {
        return BadMember("kind must be rate_limit, html or delay");
    }
    if (!IntMember(body, "times", 0, 1'000'000, &fault.remaining)) {
        return BadMember("times must be an integer from 0 (until cleared) up");
    }
    if (!IntMember(body, "status", 400, 599, &fault.status)) return BadMember("status must be an HTTP error status");
    if (!IntMember(body, "delay_ms", 0, kMaxDelayMs, &fault.delayMs)) {
        return BadMember("delay_ms must be 0 to " + std::to_string(kMaxDelayMs));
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
        nlohmann::json entry = {{"path", fault.path}, {"kind", KindName(fault.kind)}, {"times", fault.remaining}};
        if (fault.kind == FaultKind::HtmlError) entry["status"] = fault.status;
        if (fault.kind == FaultKind::Delay) entry["delay_ms"] = fault.delayMs;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<Fault> TakeFault(Faults& faults, const std::string& path) {
    std::lock_guard lock(faults.mutex);
    for (auto it = faults.list.begin(); it != faults.list.end(); ++it) {
        if (!Matches(it->path, path)) continue;
        Fault taken = *it;
        if (it->remaining == 1) {
            faults.list.erase(it);
        } else if (it->remaining > 1) {
            --it->remaining;
        }
        return taken;
    }
    return std::nullopt;
}

std::string ErrorPage(int status) {
    const std::string code = std::to_string(status);
    return "<!DOCTYPE html>\n<html><head><title>" + code + " Error</title></head>\n<body><h1>" + code +
           " Error</h1><p>The server could not answer this request.</p></body></html>\n";
}

}  // namespace devnet
