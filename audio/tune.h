// The music: a two-voice loop of 128 steps in A minor, about 32 seconds a pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace audio {

struct TuneStep {
    uint8_t melody;  // MIDI note, 0 for a rest
    uint8_t bass;    // MIDI note, 0 for a rest
    uint8_t units;   // length in tune units
};

inline constexpr size_t kTuneSteps = 128;
extern const std::array<TuneStep, kTuneSteps> kTune;

}  // namespace audio
