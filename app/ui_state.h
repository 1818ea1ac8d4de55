// The game's own small file in the data folder, wyrmstrike_ui.json
// (arcade::UiStateFilePath): the sound settings, where the main window was,
// and this installation's scores of the week and its best ever. Held in
// memory, rewritten whole after every change; keys the game does not know are
// kept, and the paid entries (arcade/paid_entries.h) are the file's own.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct UiStateFile {
    std::string path;
    nlohmann::json doc = nlohmann::json::object();
};

struct AudioSettings {
    bool music = true;
    bool sfx = true;
    int musicVolume = 70;  // 0..100
    int sfxVolume = 85;    // 0..100
};

// Reads the file at `path` into `file`; a missing or damaged file gives an
// empty document. Returns the sound settings it holds, each checked and
// defaulted on its own.
AudioSettings LoadUiState(UiStateFile& file, const std::string& path);

// Writes the whole document with the current sound settings. Never leaves a
// half-written file: a crash mid-write keeps the previous one whole. False
// when it could not be written (nothing is reported to the player).
bool SaveUiState(UiStateFile& file, const AudioSettings& audio);

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Remembers the main window's normal rectangle (when both sides are at
// least 80) and whether it is maximised, then saves.
void SaveWindowPlacement(UiStateFile& file, const WindowRect& normal, bool maximised, const AudioSettings& audio);

struct PlannedPlacement {
    bool positionValid = false;  // place at (x, y); otherwise only size the window
    int x = 0, y = 0;
    int w = 1320, h = 1300;
    bool maximise = false;
};

// Where the main window goes at start-up, given the monitors there are now:
// a saved rectangle that lies on none of them is ignored.
PlannedPlacement PlanWindowPlacement(const nlohmann::json& doc, const std::vector<WindowRect>& monitors);
bool IsMaximisedSaved(const nlohmann::json& doc);

// Whose score it is: the bound wallet's paymail and address (either may be empty).
struct ScoreOwner {
    std::string paymail;
    std::string address;
};

// Notes a finished run's score (txid empty) or its record (txid set) in the
// week's list and the best ever, then saves. Scores below 1 are not kept.
void RecordLocalScore(UiStateFile& file, int64_t score, const std::string& txid, const ScoreOwner& owner, int64_t now,
                      const AudioSettings& audio);

}  // namespace app
