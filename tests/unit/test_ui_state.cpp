// The UI state file: settings read with their checks, unknown keys kept, the
// window's saved place, and this installation's scores of the week.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/ui_state.h"
#include "arcade/paid_entries.h"
#include "arcade/week.h"
#include "platform/files.h"
#include "tests/support/temp_data_folder.h"

namespace {

using nlohmann::json;
using testing_support::TempDataFolder;

// Exercises the UI state file inside a temporary data folder. LoadUiState reads settings and falls
// back per key, and SaveUiState writes them back while keeping unknown keys. RecordLocalScore
// keeps the week's score list and the best score, and window placement is planned against monitors
// and saved. StateFile writes raw text to the state path before loading. It also reads the disk
// copy back as JSON, so tests check what was written and not only the document in memory.
constexpr int64_t kNow = 1718712000;  // a Tuesday
const app::ScoreOwner kOwner{"wyrm@arcade.orbweave.test", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT"};
const std::string kTxid(64, 'c');

// Each instance owns its own temporary folder; path is declared after temp, so it is computed once
// that folder exists.
struct StateFile {
    TempDataFolder temp;
    std::string path = arcade::UiStateFilePath();
    app::UiStateFile file;

    // Creates the parent folder and writes the text atomically with owner-only 0600 permissions.
    // It then loads the text into file and returns the settings taken from it.
    app::AudioSettings LoadText(const std::string& text) {
        platform::MakeFolders(platform::ParentFolder(path));
        platform::WriteFileAtomically(path, text, 0600);
        return app::LoadUiState(file, path);
    }
    // Parses with exceptions off, so a damaged file comes back as a discarded value instead of
    // throwing.
    json OnDisk() const {
        std::string text;
        platform::ReadWholeFile(path, &text);
        return json::parse(text, nullptr, false);
    }
};

TEST(UiState, SettingsAreTakenOnlyWhenWellFormed) {
    const struct {
        const char* text;
        bool music;
        int musicVolume;
        int sfxVolume;
    } cases[] = {
        {R"({"music": false, "music_vol": 0, "sfx_vol": 100})", false, 0, 100},
        {R"({"music_vol": 250, "sfx_vol": -5})", true, 70, 85},
        {R"({"music": "no", "music_vol": 40.0, "sfx_vol": "50"})", true, 70, 85},
        {R"({"music_vol": 18446744073709551615})", true, 70, 85},
        {"{not json", true, 70, 85},
        {"[1, 2, 3]", true, 70, 85},
    };
    // The defaults are music on, music volume 70 and sfx volume 85. Volumes of 250 or -5, a string
    // or float value, a number too big for int, broken JSON and a non-object each leave the
    // default in place, while 0 and 100 are both taken.
    for (const auto& c : cases) {
        StateFile s;
        const app::AudioSettings audio = s.LoadText(c.text);
        EXPECT_EQ(audio.music, c.music) << c.text;
        EXPECT_EQ(audio.musicVolume, c.musicVolume) << c.text;
        EXPECT_EQ(audio.sfxVolume, c.sfxVolume) << c.text;
        EXPECT_TRUE(audio.sfx);
        // Even after broken text or an array, the document held is an object, so later saves have
        // somewhere to put their keys.
        EXPECT_TRUE(s.file.doc.is_object()) << c.text;
    }
    // A file that does not exist yields the same defaults.
    StateFile missing;
    EXPECT_EQ(app::LoadUiState(missing.file, missing.path).musicVolume, 70);
}

TEST(UiState, SaveKeepsUnknownKeysAndWritesTheSettings) {
    StateFile s;
    s.LoadText(R"({"theme": {"dark": true}, "music": true})");
    // The unknown nested theme key must survive, while the settings replace the music value that
    // was loaded.
    ASSERT_TRUE(app::SaveUiState(s.file, {false, true, 12, 34}));
    const json disk = s.OnDisk();
    EXPECT_EQ(disk["theme"]["dark"], true);
    EXPECT_EQ(disk["music"], false);
    EXPECT_EQ(disk["music_vol"], 12);
    EXPECT_EQ(disk["sfx_vol"], 34);
    std::string text;
    platform::ReadWholeFile(s.path, &text);
    EXPECT_NE(text.find("\n  \"music\": false"), std::string::npos) << text;  // two-space indent, sorted
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(platform::ParentFolder(s.path)))
        names.insert(item.path().filename().string());
    const std::string name = std::filesystem::path(s.path).filename().string();
    // Only the state file and its .lock companion may remain in the folder after the atomic write.
    EXPECT_EQ(names, (std::set<std::string>{name, name + ".lock"})) << "no temporary file left beside it";
}

TEST(UiState, GameOverThenRecordLeavesOneEntryWithItsTxid) {
    StateFile s;
    app::LoadUiState(s.file, s.path);
    app::RecordLocalScore(s.file, 4200, "", kOwner, kNow, {});
    // The same score, owner and week, first without a txid and then with one, is one game. The
    // second call fills in the txid and ts on the existing entry instead of adding another.
    app::RecordLocalScore(s.file, 4200, kTxid, kOwner, kNow + 60, {});
    const json disk = s.OnDisk();
    ASSERT_EQ(disk["week_scores"].size(), 1u);
    const json& entry = disk["week_scores"][0];
    EXPECT_EQ(entry["txid"], kTxid);
    EXPECT_EQ(entry["score"], 4200);
    EXPECT_EQ(entry["week"], arcade::WeekStart(kNow));
    EXPECT_EQ(entry["game"], "wyrmstrike");
    EXPECT_EQ(entry["paymail"], kOwner.paymail);
    EXPECT_EQ(entry["pay_addr"], kOwner.address);
    EXPECT_EQ(entry["ts"], kNow + 60);
    EXPECT_EQ(disk["best_ever"]["score"], 4200);
    EXPECT_EQ(disk["best_ever"]["txid"], kTxid) << "the best entry learns its record too";
}

TEST(UiState, SameScoreTwiceAfterARecordMakesTwoEntries) {
    StateFile s;
    app::LoadUiState(s.file, s.path);
    app::RecordLocalScore(s.file, 900, "", kOwner, kNow, {});
    app::RecordLocalScore(s.file, 900, kTxid, kOwner, kNow, {});
    // Once the first entry has its txid, this third 900 has nothing unrecorded to claim, so it
    // becomes a new entry; the score of 0 is not stored.
    app::RecordLocalScore(s.file, 900, "", kOwner, kNow + 10, {});
    app::RecordLocalScore(s.file, 0, "", kOwner, kNow + 20, {});  // nothing to keep
    const json& list = s.file.doc["week_scores"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["txid"], kTxid);
    EXPECT_EQ(list[1]["txid"], "");
    // Another wallet's unrecorded entry of the same score is not taken over.
    app::RecordLocalScore(s.file, 900, "", {"other@arcade.orbweave.test", "1Other"}, kNow + 30, {});
    // Matching needs the same owner, so the other wallet's 900 is added even though an unrecorded
    // 900 already exists.
    EXPECT_EQ(s.file.doc["week_scores"].size(), 3u);
}

TEST(UiState, ANewWeekDropsLastWeeksEntriesButKeepsTheBestEver) {
    StateFile s;
    // The loaded list holds a week-0 entry and a non-object; recording in a later week drops both.
    s.LoadText(R"({"week_scores": [{"week": 0, "score": 99999}, "junk"], "best_ever": {"score": 7000, "txid": ""}})");
    // A score one week before kNow replaces the stale entries. The 6000 at kNow then replaces it
    // in turn, because the weeks differ.
    app::RecordLocalScore(s.file, 5000, "", kOwner, kNow - 7 * 86400, {});
    EXPECT_EQ(s.file.doc["week_scores"].size(), 1u);
    app::RecordLocalScore(s.file, 6000, kTxid, kOwner, kNow, {});
    const json disk = s.OnDisk();
    ASSERT_EQ(disk["week_scores"].size(), 1u);
    EXPECT_EQ(disk["week_scores"][0]["score"], 6000);
    // The best ever stays at 7000 because 5000 and 6000 are lower; the 8000 takes over and brings
    // its empty txid with it.
    EXPECT_EQ(disk["best_ever"]["score"], 7000);
    app::RecordLocalScore(s.file, 8000, "", kOwner, kNow, {});
    EXPECT_EQ(s.file.doc["best_ever"]["score"], 8000);
    EXPECT_EQ(s.file.doc["best_ever"]["txid"], "");
}

TEST(UiState, WindowPlacementIgnoresARectangleOffEveryMonitor) {
    // Two monitors side by side: the first spans x 0 to 1919 and the second starts at 1920.
    const std::vector<app::WindowRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    const struct {
        const char* doc;
        bool valid;
        int x, h;
        bool maximise;
    } cases[] = {
        {R"({"x": 100, "y": 40, "w": 900, "h": 1400, "max": true})", true, 100, 1400, true},
        {R"({"x": 3000, "y": 40, "w": 900, "h": 500})", true, 3000, 1300, false},
        {R"({"x": 100, "y": 40, "w": 900, "h": 300})", true, 100, 1300, false},
        {R"({"x": 9000, "y": 40, "w": 900, "h": 1400, "max": true})", false, 0, 1300, false},
        {R"({"x": -5000, "y": -5000, "w": 60, "h": 60})", false, 0, 1300, false},
        {R"({"x": "100", "y": 40})", false, 0, 1300, false},
        {R"({})", false, 0, 1300, false},
    };
    // Width comes out as 1320 in every row. A saved height of 1400 is kept, while 500 and 300 come
    // back as 1300. An off-screen, mistyped or missing position falls back to x 0, height 1300 and
    // no maximise, even when max was saved.
    for (const auto& c : cases) {
        const app::PlannedPlacement plan = app::PlanWindowPlacement(json::parse(c.doc), monitors);
        EXPECT_EQ(plan.positionValid, c.valid) << c.doc;
        EXPECT_EQ(plan.x, c.x) << c.doc;
        EXPECT_EQ(plan.w, 1320) << c.doc;
        EXPECT_EQ(plan.h, c.h) << c.doc;
        EXPECT_EQ(plan.maximise, c.maximise) << c.doc;
    }
    // The saved max flag reads true even for the rectangle that PlanWindowPlacement rejected as
    // off every monitor.
    EXPECT_TRUE(app::IsMaximisedSaved(json::parse(R"({"x": 9000, "y": 0, "max": true})")));
}

TEST(UiState, WindowPlacementIsSavedOnlyForARealRectangle) {
    StateFile s;
    app::LoadUiState(s.file, s.path);
    // A 60-wide rectangle puts no position on disk; the 1320 by 1300 one writes x, h and the max
    // flag.
    app::SaveWindowPlacement(s.file, {10, 20, 60, 900}, true, {});
    EXPECT_FALSE(s.OnDisk().contains("x"));
    app::SaveWindowPlacement(s.file, {10, 20, 1320, 1300}, true, {});
    const json disk = s.OnDisk();
    EXPECT_EQ(disk["x"], 10);
    EXPECT_EQ(disk["h"], 1300);
    EXPECT_EQ(disk["max"], true);
}

}  // namespace
