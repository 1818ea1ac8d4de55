/*
 * Holds the process-wide log and event sinks in one function-local static guarded by a mutex.
 * Senders copy the sink under the lock and call the copy after releasing it, so a sink replaced
 * meanwhile still finishes its current call.
 */
#include "platform/sinks.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Sinks {
    std::mutex mutex;
    LogSink log;
    EventSink event;
};

Sinks& TheSinks() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(TheSinks().mutex);
    TheSinks().log = std::move(sink);
}

void SetEventSink(EventSink sink) {
    std::lock_guard<std::mutex> lock(TheSinks().mutex);
    TheSinks().event = std::move(sink);
}

void LogLine(const std::string& line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(TheSinks().mutex);
        sink = TheSinks().log;
    }
    if (sink) sink(line);  // called outside the lock: a sink may log again
}

std::string BuildEvent(const std::string& kind, std::initializer_list<std::string> fields) {
    const std::vector<std::string> list(fields);
    // Only trailing empty fields are dropped: kind "k" with {"a", "", "b", ""} gives the tag, k,
    // a, an empty field and b, joined by 0x1F.
    size_t used = list.size();
    while (used > 0 && list[used - 1].empty()) --used;
    std::string event = "[QX-SATCHEL]\x1f" + kind;
    for (size_t i = 0; i < used; ++i) event += "\x1f" + list[i];
    return event;
}

void SendEvent(const std::string& kind, std::initializer_list<std::string> fields) {
    EventSink sink;
    {
        std::lock_guard<std::mutex> lock(TheSinks().mutex);
        sink = TheSinks().event;
    }
    if (sink) sink(BuildEvent(kind, fields));
}

}  // namespace platform
