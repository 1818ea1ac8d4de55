// Small helpers of the request handlers: replies in JSON or text, request
// bodies read as JSON objects, hex members and query numbers checked before
// anything else looks at them.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "relay/data_push.h"

namespace devnet {

// The largest transaction the devnet takes: one whose data output holds the
// largest record the game writes, with room left for a few thousand inputs
// and outputs.
inline constexpr size_t kMaxTransactionBytes = relay::kMaxRecordBytes + 512 * 1024;

// Request bodies above this are refused with 413 before any handler runs. A
// broadcast carries its transaction as hex inside a JSON object: twice the
// largest transaction, and room for the object around it.
inline constexpr size_t kMaxBodyBytes = 2 * kMaxTransactionBytes + 64 * 1024;

void SendJson(httplib::Response& res, int status, const nlohmann::json& body);
void SendText(httplib::Response& res, int status, const std::string& text);
// {"error": message}
void SendError(httplib::Response& res, int status, const std::string& message);

// The body as a JSON object; Invalid with the reason a client is told.
base::Result<nlohmann::json> ParseJsonObject(const std::string& body);

// A member holding the hex of a raw transaction (or other bytes); Invalid
// when it is missing, empty or not hex.
base::Result<base::Bytes> HexMember(const nlohmann::json& body, const char* name);

// A query parameter read as a decimal integer within [min, max]; `fallback`
// when absent. Nothing when present but not such a number.
std::optional<int64_t> QueryNumber(const httplib::Request& req, const char* name, int64_t fallback, int64_t min,
                                   int64_t max);

}  // namespace devnet
