// The data folder shared with Satchel, and the small conventions of the files
// in it: time-based ids and JSON documents.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace wallet::pairing {

// The data folder (see platform::DataFolderPath), created if missing; a
// failure to create it is left for the file operations to meet.
std::string DataFolder();

// "w" + milliseconds since 1970 UTC: names wallets and connect requests.
std::string NewTimeId();

// Reads a JSON document; a missing or unparsable file gives a discarded value.
nlohmann::json ReadJsonFile(const std::string& path);

// Writes a JSON document with two-space indentation (members sorted), whole
// or not at all; `trailingNewline` adds one line end after it.
bool WriteJsonFile(const std::string& path, const nlohmann::json& value, bool trailingNewline = false,
                   unsigned mode = 0644);

}  // namespace wallet::pairing
