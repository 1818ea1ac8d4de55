// Where the libraries report progress: a log sink for status lines and an
// event sink for tagged events. Both are optional and process-wide; the game
// installs only the log sink.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace platform {

using LogSink = std::function<void(const std::string& line)>;
using EventSink = std::function<void(const std::string& event)>;

void SetLogSink(LogSink sink);
void SetEventSink(EventSink sink);

// Sends one line (ending in "\n") to the log sink, when one is installed.
void LogLine(const std::string& line);

// "[QX-SATCHEL]" 1F kind, then 1F field for each field up to the last non-empty one.
std::string BuildEvent(const std::string& kind, std::initializer_list<std::string> fields = {});
void SendEvent(const std::string& kind, std::initializer_list<std::string> fields = {});

}  // namespace platform
