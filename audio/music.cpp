/*
 * Plays sound from detached threads sharing one AudioState. The music thread sets programs and
 * volumes, then loops the tune while running stays set, polling every 80 ms while music is off.
 * Each effect thread plays its own note list on the effect channel. Threads recheck running and
 * the on switches between notes, so clearing them stops playback after at most one note.
 */
#include "music.h"

#include <chrono>

#include "audio/tune.h"

namespace audio {
namespace {

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SetMusicVolumes(AudioState& audio) {
    SetChannelVolume(audio, kMelodyChannel, audio.musicVolume);
    SetChannelVolume(audio, kBassChannel, audio.musicVolume);
}

// One pass after another until the music is switched off (false) or the
// program ends (true).
bool WalkTune(AudioState& audio) {
    for (;;) {
        for (const TuneStep& step : kTune) {
            if (!audio.running) return true;
            if (!audio.musicOn) return false;
            // Every step takes the current volume, so a slider move is heard from the next note.
            SetMusicVolumes(audio);
            if (step.melody) NoteOn(audio, kMelodyChannel, step.melody, kMelodyVelocity);
            if (step.bass) NoteOn(audio, kBassChannel, step.bass, kBassVelocity);
            // A step lasts units times unitMs, read afresh each step: 4 units at 118 ms sleep 472
            // ms. Notes are released only after the sleep, so a switch-off waits out the current
            // note.
            SleepMs(step.units * audio.unitMs);
            if (step.melody) NoteOff(audio, kMelodyChannel, step.melody);
            if (step.bass) NoteOff(audio, kBassChannel, step.bass);
        }
    }
}

}  // namespace

void RunMusic(AudioState& audio) {
    SetProgram(audio, kMelodyChannel, kMelodyProgram);
    SetProgram(audio, kBassChannel, kBassProgram);
    SetMusicVolumes(audio);
    while (audio.running) {
        if (audio.musicOn) {
            SetMusicVolumes(audio);
            if (WalkTune(audio)) break;
        } else {
            // While music is off, this repeats all-notes-off and waits for musicOn to return.
            AllNotesOff(audio);
            SleepMs(80);
        }
    }
    AllNotesOff(audio);
}

void StartMusicThread(AudioState& audio) {
    audio.running = true;
    // The lambda holds a reference, so audio must outlive the thread.
    std::thread([&audio] { RunMusic(audio); }).detach();
}

std::thread StartSoundEffect(AudioState& audio, std::vector<int> notes, std::vector<int> durationsMs) {
    // Checked only once, at the start. Returns a default thread, which is not joinable.
    if (!audio.soundOn || !HasMidi(audio)) return {};
    return std::thread([&audio, notes = std::move(notes), durations = std::move(durationsMs)] {
        SetChannelVolume(audio, kEffectChannel, audio.soundVolume);
        SetProgram(audio, kEffectChannel, kEffectProgram);
        // Stops at the shorter of the two lists.
        for (size_t i = 0; i < notes.size() && i < durations.size(); ++i) {
            if (!audio.running || !audio.soundOn) return;
            NoteOn(audio, kEffectChannel, notes[i], kEffectVelocity);
            SleepMs(static_cast<uint32_t>(durations[i]));
            NoteOff(audio, kEffectChannel, notes[i]);
        }
    });
}

void PlayGameOverJingle(AudioState& audio) {
    std::thread effect = StartSoundEffect(audio, {72, 67, 64, 57}, {90, 90, 90, 160});
    if (effect.joinable()) effect.detach();
}

}  // namespace audio
