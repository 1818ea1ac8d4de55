// What the main window is made with: the UI state file, the sound, the
// images and fonts made at start-up, the services it asks, and the hooks
// where the wallet flows and the secondary windows plug in.
#pragma once

#include <QWidget>
#include <functional>

#include "app/ui_state.h"
#include "app/wallet_bridge.h"
#include "audio/audio_state.h"
#include "game/sprites.h"
#include "game/ui_fonts.h"

namespace app {

class MainWindow;

struct ShellContext {
    UiStateFile* ui = nullptr;
    audio::AudioState* audio = nullptr;
    const wyrm::Sprites* sprites = nullptr;
    const wyrm::UiFonts* fonts = nullptr;
    ShellServices services;

    // The wallet flows behind Connect, Play and Record score; a missing one
    // leaves its button without effect.
    std::function<void(MainWindow&)> connectClicked;
    std::function<void(MainWindow&)> playClicked;
    std::function<void(MainWindow&)> recordClicked;
    // The weekly board's load, and the makers of the secondary windows (the
    // main window keeps each window's handle and brings an open one forward).
    std::function<void(MainWindow&)> loadWeeklyBoard;
    std::function<QWidget*(MainWindow&)> makeHelp;
    std::function<QWidget*(MainWindow&)> makeSettings;
    std::function<QWidget*(MainWindow&)> makeReport;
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
