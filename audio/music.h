// The music thread, which loops the tune for as long as the program runs,
// and the short sound effects, each on a thread of its own.
#pragma once

#include <thread>
#include <vector>

#include "audio/audio_state.h"

namespace audio {

inline constexpr int kMelodyProgram = 80;  // square lead
inline constexpr int kBassProgram = 38;    // synth bass 1
inline constexpr int kEffectProgram = 81;  // sawtooth lead
inline constexpr int kMelodyVelocity = 100;
inline constexpr int kBassVelocity = 86;
inline constexpr int kEffectVelocity = 112;

// The music thread's body: returns once `running` clears.
void RunMusic(AudioState& audio);
// Sets `running` and starts the music on a detached thread.
void StartMusicThread(AudioState& audio);

// Plays the notes with their durations (ms) on the effect channel; the thread
// owns its copies. Returns a thread that is not joinable when nothing plays
// (sound off or no output); the caller joins or detaches it.
std::thread StartSoundEffect(AudioState& audio, std::vector<int> notes, std::vector<int> durationsMs);

// The game-over jingle, detached.
void PlayGameOverJingle(AudioState& audio);

}  // namespace audio
