// What the main window is made with: the UI state file, the sound, the
// images and fonts made at start-up, and the services it asks.
#pragma once

#include "app/ui_state.h"
#include "app/wallet_bridge.h"
#include "audio/audio_state.h"
#include "game/sprites.h"
#include "game/ui_fonts.h"

namespace app {

struct ShellContext {
    UiStateFile* ui = nullptr;
    audio::AudioState* audio = nullptr;
    const game::Sprites* sprites = nullptr;
    const game::UiFonts* fonts = nullptr;
    ShellServices services;
};

// The sound settings as the UI state file keeps them, and back.
inline AudioSettings CurrentAudioSettings(const audio::AudioState& a) {
    return {a.musicOn.load(), a.soundOn.load(), a.musicVolume.load(), a.soundVolume.load()};
}

// Every change in the Settings window is saved at once.
inline bool SaveAudioSettings(UiStateFile& ui, const audio::AudioState& a) {
    return SaveUiState(ui, CurrentAudioSettings(a));
}

inline void ApplyAudioSettings(audio::AudioState& a, const AudioSettings& s) {
    a.musicOn = s.music;
    a.soundOn = s.sfx;
    a.musicVolume = s.musicVolume;
    a.soundVolume = s.sfxVolume;
}

}  // namespace app
