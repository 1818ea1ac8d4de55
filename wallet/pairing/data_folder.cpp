/*
 * Supplies the shared data folder, creating it on each call, plus the time-based ids and the JSON
 * file reading and writing that the pairing files build their names and documents on.
 */
#include "data_folder.h"

#include <chrono>

#include "platform/data_folder.h"
#include "platform/files.h"

namespace wallet::pairing {

std::string DataFolder() {
    const std::string folder = platform::DataFolderPath();
    platform::MakeFolders(folder);
    return folder;
}

std::string NewTimeId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The id is "w" and the millisecond count in decimal, so 12345 ms gives "w12345"; two calls in
    // the same millisecond give the same id.
    return "w" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

nlohmann::json ReadJsonFile(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, &text)) return nlohmann::json::value_t::discarded;
    // Parsing with exceptions off makes malformed text a discarded value rather than a throw, the
    // same result as a file that cannot be read.
    return nlohmann::json::parse(text, nullptr, false);
}

bool WriteJsonFile(const std::string& path, const nlohmann::json& value, bool trailingNewline, unsigned mode) {
    std::string text = value.dump(2);
    if (trailingNewline) text += '\n';
    return platform::WriteFileAtomically(path, text, static_cast<mode_t>(mode));
}

}  // namespace wallet::pairing
