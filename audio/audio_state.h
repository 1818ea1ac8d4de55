// The sound of the game: one MIDI output shared by the music thread, effect
// threads and the window, with the switches and volumes of the settings.
// Every use of the output happens under the MIDI lock, so nothing is ever
// sent on a closed device.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/midi_output.h"

namespace audio {

inline constexpr int kMelodyChannel = 0;
inline constexpr int kEffectChannel = 1;
inline constexpr int kBassChannel = 2;

inline constexpr int kDefaultMusicVolume = 70;
inline constexpr int kDefaultSoundVolume = 85;

struct AudioState {
    std::mutex midiLock;
    std::optional<platform::MidiOutput> midi;  // empty: every send is skipped
    std::atomic<bool> running{false};          // every audio thread ends once this clears
    std::atomic<bool> musicOn{true};
    std::atomic<bool> soundOn{true};
    std::atomic<int> musicVolume{kDefaultMusicVolume};  // 0..100
    std::atomic<int> soundVolume{kDefaultSoundVolume};  // 0..100
    std::atomic<uint32_t> unitMs{118};                  // one unit of the tune; tests shorten it
};

// The process's audio. Never destroyed: detached audio threads may still be
// winding down while the process exits.
AudioState& ProcessAudio();

// Installs an opened output (or none).
void AttachMidi(AudioState& audio, std::optional<platform::MidiOutput> output);
bool HasMidi(AudioState& audio);

// One packed short message; nothing without an output.
void SendShort(AudioState& audio, uint32_t message);
void NoteOn(AudioState& audio, int channel, int note, int velocity);
void NoteOff(AudioState& audio, int channel, int note);
// Controller 7 with percent * 127 / 100, clamped to 0..127.
void SetChannelVolume(AudioState& audio, int channel, int percent);
void SetProgram(AudioState& audio, int channel, int program);
// Controller 123 (all notes off) on the melody, effect and bass channels.
void AllNotesOff(AudioState& audio);

// Switches from the settings; turning music off silences it at once, and a
// new music volume reaches the melody and bass channels at once.
void SetMusicOn(AudioState& audio, bool on);
void SetMusicVolume(AudioState& audio, int percent);

// Shut-down: stops every audio thread, silences the three channels, gives
// them 30 ms, then resets and closes the output.
void ShutDownAudio(AudioState& audio);

}  // namespace audio
