/*
 * Keeps one optional MIDI output behind midiLock. Every note and controller helper goes through
 * SendShort, which drops the message when there is no output or no send function. Setting changes
 * write the atomics and take effect at once. ShutDownAudio clears running before silencing and
 * closing, so audio threads stop sending.
 */
#include "audio_state.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace audio {

AudioState& ProcessAudio() {
    // A function-local static is set up once, even across threads, and is never deleted.
    static AudioState* const audio = new AudioState;
    return *audio;
}

void AttachMidi(AudioState& audio, std::optional<platform::MidiOutput> output) {
    std::lock_guard<std::mutex> hold(audio.midiLock);
    audio.midi = std::move(output);
}

bool HasMidi(AudioState& audio) {
    std::lock_guard<std::mutex> hold(audio.midiLock);
    return audio.midi.has_value();
}

void SendShort(AudioState& audio, uint32_t message) {
    std::lock_guard<std::mutex> hold(audio.midiLock);
    if (audio.midi && audio.midi->send) audio.midi->send(message);
}

void NoteOn(AudioState& audio, int channel, int note, int velocity) {
    SendShort(audio, platform::ShortMessage(0x90 | channel, note, velocity));
}

void NoteOff(AudioState& audio, int channel, int note) {
    SendShort(audio, platform::ShortMessage(0x80 | channel, note, 0));
}

void SetChannelVolume(AudioState& audio, int channel, int percent) {
    // 70 percent gives 70 * 127 / 100 = 88. The clamp catches out-of-range input: 150 gives 190,
    // which becomes 127.
    const int value = std::clamp(percent * 127 / 100, 0, 127);
    SendShort(audio, platform::ShortMessage(0xB0 | channel, 7, value));
}

void SetProgram(AudioState& audio, int channel, int program) {
    SendShort(audio, platform::ShortMessage(0xC0 | channel, program, 0));
}

void AllNotesOff(AudioState& audio) {
    for (int channel : {kMelodyChannel, kEffectChannel, kBassChannel})
        SendShort(audio, platform::ShortMessage(0xB0 | channel, 123, 0));
}

void SetMusicOn(AudioState& audio, bool on) {
    audio.musicOn = on;
    if (!on) AllNotesOff(audio);
}

void SetMusicVolume(AudioState& audio, int percent) {
    audio.musicVolume = std::clamp(percent, 0, 100);
    SetChannelVolume(audio, kMelodyChannel, audio.musicVolume);
    SetChannelVolume(audio, kBassChannel, audio.musicVolume);
}

void ShutDownAudio(AudioState& audio) {
    audio.running = false;
    AllNotesOff(audio);
    // The all-notes-off messages get 30 ms before the lock is taken to reset and close the device.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::lock_guard<std::mutex> hold(audio.midiLock);
    if (!audio.midi) return;
    if (audio.midi->reset) audio.midi->reset();
    if (audio.midi->close) audio.midi->close();
    audio.midi.reset();
}

}  // namespace audio
