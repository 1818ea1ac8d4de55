/*
 * Keeps the UI state file's JSON document in memory and writes it back whole. LoadUiState reads
 * the document and takes the sound settings from it, and each save first writes the sound settings
 * into it. Window placement and this week's local scores live in the same document, so
 * SaveWindowPlacement and RecordLocalScore each change their own part and then call SaveUiState.
 * LoadUiState has to run first to give the file its path, because a save with an empty path
 * changes only the document in memory.
 */
#include "ui_state.h"

#include "arcade/paid_entries.h"
#include "arcade/week.h"
#include "base/json_members.h"

namespace app {
namespace {

using nlohmann::json;

// A volume counts only when it is an integer of 0..100 (read unsigned, so a
// negative one is out of range as well).
int VolumeMember(const json& doc, const char* key, int fallback) {
    // For example, -1 read as unsigned becomes a huge value and falls back, 100 is kept, and 101
    // falls back.
    const std::optional<int64_t> value = base::IntegerMember(doc, key);
    return value && static_cast<uint64_t>(*value) <= 100 ? static_cast<int>(*value) : fallback;
}

// A member that is missing or not an integer never counts as equal.
bool MemberEquals(const json& doc, const char* key, int64_t value) {
    const std::optional<int64_t> member = base::IntegerMember(doc, key);
    return member && *member == value;
}

// Records in the weekly list and the best-ever record share this shape, so a new list record can
// also serve as the new best.
json ScoreEntry(int64_t week, int64_t score, const ScoreOwner& owner, const std::string& txid, int64_t now) {
    return json{{"week", week},
                {"score", score},
                {"paymail", owner.paymail},
                {"pay_addr", owner.address},
                {"txid", txid},
                {"game", "wyrmstrike"},
                {"ts", now}};
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. For example, a
// at x 0 and width 100 against b at x 100 fails on 100 < 100.
bool Overlaps(const WindowRect& a, const WindowRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

AudioSettings LoadUiState(UiStateFile& file, const std::string& path) {
    file.path = path;
    // Anything but an object is a damaged file: it would not take the
    // settings when saved, so it is treated as absent and overwritten.
    file.doc = arcade::ReadUiStateDocument(path);
    // Each setting keeps its AudioSettings default when its key is missing or holds the wrong
    // type.
    AudioSettings audio;
    audio.music = base::BoolMember(file.doc, "music", audio.music);
    audio.sfx = base::BoolMember(file.doc, "sfx", audio.sfx);
    audio.musicVolume = VolumeMember(file.doc, "music_vol", audio.musicVolume);
    audio.sfxVolume = VolumeMember(file.doc, "sfx_vol", audio.sfxVolume);
    return audio;
}

bool SaveUiState(UiStateFile& file, const AudioSettings& audio) {
    file.doc["music"] = audio.music;
    file.doc["sfx"] = audio.sfx;
    file.doc["music_vol"] = audio.musicVolume;
    file.doc["sfx_vol"] = audio.sfxVolume;
    // Without a path the document is still changed in memory, but nothing is written and false is
    // returned.
    if (file.path.empty()) return false;
    // Replaced whole: a crash mid-write must never cost the best-ever score.
    // The paid entries in it are changed by the payments (of this program
    // or wyrmstrike-cli) and are written as the file has them.
    return arcade::WriteUiStateDocument(file.path, file.doc);
}

void SaveWindowPlacement(UiStateFile& file, const WindowRect& normal, bool maximised, const AudioSettings& audio) {
    // A normal rectangle smaller than 80 in either direction is not stored, so the old placement
    // stays; the sound settings are still saved.
    if (normal.w >= 80 && normal.h >= 80) {
        file.doc["x"] = normal.x;
        file.doc["y"] = normal.y;
        file.doc["w"] = normal.w;
        file.doc["h"] = normal.h;
        file.doc["max"] = maximised;
    }
    SaveUiState(file, audio);
}

PlannedPlacement PlanWindowPlacement(const json& doc, const std::vector<WindowRect>& monitors) {
    PlannedPlacement plan;
    plan.maximise = false;
    const auto x = base::IntegerMember(doc, "x"), y = base::IntegerMember(doc, "y");
    const auto w = base::IntegerMember(doc, "w"), h = base::IntegerMember(doc, "h");
    // Without a saved position, the plan is returned as built, with maximise false.
    if (!x || !y) return plan;
    // This size is used only to test the overlap below; a width or height of 80 or less is taken
    // as 1320 or 1300.
    const int64_t width = w && *w > 80 ? *w : 1320;
    const int64_t height = h && *h > 80 ? *h : 1300;
    const WindowRect saved{static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(width),
                           static_cast<int>(height)};
    bool onMonitor = false;
    // Any overlap with any monitor is enough, so a window partly off screen keeps its saved
    // position.
    for (const WindowRect& monitor : monitors) onMonitor = onMonitor || Overlaps(saved, monitor);
    if (!onMonitor) return plan;
    plan.positionValid = true;
    plan.x = saved.x;
    plan.y = saved.y;
    // The width is always 1320, whatever width was saved.
    plan.w = 1320;
    // For example, a saved height of 900 becomes 1300, 1500 stays 1500, and 300 or a missing
    // height becomes 1300; the result is never below 1300.
    plan.h = h && *h >= 400 ? static_cast<int>(std::max<int64_t>(*h, 1300)) : 1300;
    plan.maximise = IsMaximisedSaved(doc);
    return plan;
}

bool IsMaximisedSaved(const json& doc) { return base::BoolMember(doc, "max", false); }

void RecordLocalScore(UiStateFile& file, int64_t score, const std::string& txid, const ScoreOwner& owner, int64_t now,
                      const AudioSettings& audio) {
    // Scores below 1 are never recorded, and the file is not saved in that case.
    if (score < 1) return;
    const int64_t week = arcade::WeekStart(now);
    // A missing member is created here, and one that is not an array is replaced by an empty
    // array.
    json& list = file.doc["week_scores"];
    if (!list.is_array()) list = json::array();

    bool updated = false;
    for (json& entry : list) {
        if (!entry.is_object() || !MemberEquals(entry, "week", week)) continue;
        const std::string entryTxid = base::StringMember(entry, "txid");
        // A record with the same non-empty txid is the same recorded run, so its score and owner
        // are overwritten.
        if (!txid.empty() && entryTxid == txid) {
            entry["score"] = score;
            entry["paymail"] = owner.paymail;
            entry["pay_addr"] = owner.address;
            entry["ts"] = now;
            updated = true;
            break;
        }
        // The game-over entry of the same run, recorded now: one entry, not two.
        const std::string entryPaymail = base::StringMember(entry, "paymail");
        const std::string entryAddress = base::StringMember(entry, "pay_addr");
        // A record with neither a paymail nor an address matches any owner.
        const bool sameOwner = (!owner.paymail.empty() && owner.paymail == entryPaymail) ||
                               (!owner.address.empty() && owner.address == entryAddress) ||
                               (entryPaymail.empty() && entryAddress.empty());
        // OnRunFinished records the score with an empty txid. When the same score is recorded
        // later with its txid, it fills in that first record instead of adding a second.
        if (entryTxid.empty() && MemberEquals(entry, "score", score) && sameOwner) {
            entry["paymail"] = owner.paymail;
            entry["pay_addr"] = owner.address;
            entry["ts"] = now;
            if (!txid.empty()) entry["txid"] = txid;
            updated = true;
            break;
        }
    }
    if (!updated) list.push_back(ScoreEntry(week, score, owner, txid, now));

    // The list is rebuilt with only this week's records, so records from earlier weeks and any
    // that are not objects are dropped at every recording.
    json thisWeek = json::array();
    for (json& entry : list)
        if (entry.is_object() && MemberEquals(entry, "week", week)) thisWeek.push_back(std::move(entry));
    list = std::move(thisWeek);

    json& best = file.doc["best_ever"];
    // A missing or unreadable best counts as 0, so any score of 1 or more replaces it.
    const int64_t bestScore = best.is_object() ? base::IntegerMember(best, "score").value_or(0) : 0;
    if (score > bestScore) {
        best = ScoreEntry(week, score, owner, txid, now);
    } else if (score == bestScore && best.is_object() && base::StringMember(best, "txid").empty() && !txid.empty()) {
        best["txid"] = txid;
    }
    SaveUiState(file, audio);
}

}  // namespace app
