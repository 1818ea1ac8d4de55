// The MIDI output that music and sound effects play through: packed short
// messages (status | first data byte << 8 | second data byte << 16), sent to
// a General MIDI synthesizer, or to a recorder in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MidiOutput {
    std::function<void(uint32_t message)> send;
    std::function<void()> reset;  // every voice silent, controllers back to rest
    std::function<void()> close;  // releases the device; nothing is called after it
};

// The first General MIDI soundfont found on this system: FluidSynth's own
// default, then the usual Debian places. Empty when there is none.
std::string FindGmSoundfont();

// FluidSynth with the system's General MIDI soundfont, playing through the
// first audio driver that starts. Nothing when there is no soundfont, no
// synthesizer or no driver: the caller then stays silent.
std::optional<MidiOutput> OpenSynthOutput();

// A synthesizer without an audio driver; `render` pulls the next frames of
// sound (two channels, interleaved) from it. Lets a test hear what the
// messages did.
struct OfflineSynth {
    MidiOutput output;
    std::function<void(float* interleaved, int frames)> render;
};
std::optional<OfflineSynth> OpenOfflineSynth(const std::string& soundfont);

// What a recording output saw, in order.
struct MidiEvent {
    enum Kind { Message, Reset, Close } kind;
    uint32_t message = 0;
};

struct MidiRecording {
    std::mutex mutex;
    std::vector<MidiEvent> events;

    std::vector<MidiEvent> Snapshot() {
        std::lock_guard<std::mutex> hold(mutex);
        return events;
    }
};

// An output that only records; for tests of the music and its switches.
MidiOutput RecordingOutput(std::shared_ptr<MidiRecording> recording);

// Packing and unpacking of short messages.
constexpr uint32_t ShortMessage(uint32_t status, uint32_t data1, uint32_t data2) {
    return (status & 0xFF) | (data1 & 0x7F) << 8 | (data2 & 0x7F) << 16;
}
constexpr uint32_t MessageStatus(uint32_t message) { return message & 0xFF; }
constexpr uint32_t MessageData1(uint32_t message) { return (message >> 8) & 0x7F; }
constexpr uint32_t MessageData2(uint32_t message) { return (message >> 16) & 0x7F; }

}  // namespace platform
