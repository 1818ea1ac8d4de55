#include "arcade/board.h"

#include <algorithm>
#include <map>

#include "arcade/avatars.h"
#include "arcade/board_cache.h"
#include "arcade/board_fetch.h"
#include "arcade/board_sources.h"
#include "arcade/score_record.h"
#include "arcade/week.h"
#include "base/json_members.h"
#include "base/text.h"
#include "relay/fields.h"
#include "relay/identity_directory.h"
#include "relay/record.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

ScoreRecord FromRecord(const std::string& txid, const Json& r) {
    ScoreRecord s;
    s.txid = txid;
    s.game = base::StringMember(r, "game");
    s.handle = base::StringMember(r, "handle");
    if (s.handle.empty()) s.handle = base::StringMember(r, "actor");
    s.paymail = base::StringMember(r, "paymail");
    s.pubkey = base::StringMember(r, "pubkey", "publicKey");
    s.payAddr = base::StringMember(r, "pay_addr");
    s.entry = base::StringMember(r, "entry");
    s.score = base::LooseIntegerMember(r, "score");
    s.week = base::LooseIntegerMember(r, "week");
    s.ts = base::LooseIntegerMember(r, "ts");
    return s;
}

// The board shows a record's handle, but the directory vouches only for its
// actor: a score counts only under its writer's own name, so nobody can post
// a score under another player's name. The game always writes both alike.
bool NamesItsWriter(const Json& record) {
    const std::string handle = base::StringMember(record, "handle");
    return handle.empty() || base::LowerAscii(relay::NormalizeIdentity(handle)) ==
                                 base::LowerAscii(relay::NormalizeIdentity(base::StringMember(record, "actor")));
}

BoardEntry ToEntry(const ScoreRecord& s) {
    BoardEntry e;
    e.pubkey = s.pubkey;
    e.handle = s.handle;
    e.paymail = s.paymail;
    e.payAddr = s.payAddr;
    e.game = s.game;
    e.entry = s.entry;
    e.txid = s.txid;
    e.score = s.score;
    e.ts = s.ts;
    return e;
}

void SortAndCut(std::vector<BoardEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), BoardOrder);
    if (entries.size() > kMaxBoardEntries) entries.resize(kMaxBoardEntries);
}

// The members of a record that the board and the writer's check read. The
// tape and anything else a writer added stay out of the cache file, so it
// keeps a size of its own whatever the chain holds; the replay check fetches
// the tape anew.
Json BoardFields(const Json& record) {
    static const char* const kKept[] = {"protocol", "type",   "location",  "channel",  "handle",    "actor",
                                        "paymail",  "pubkey", "publicKey", "sig",      "signature", "game",
                                        "score",    "week",   "entry",     "pay_addr", "tape_hash", "ts"};
    Json kept = Json::object();
    for (const char* key : kKept)
        if (const auto it = record.find(key); it != record.end()) kept[key] = *it;
    return kept;
}

// The looks of `ids`: from the cache where it knows the transaction, else
// fetched side by side. The cache is brought up to date with what was learnt
// and keeps only the ids of this load, so it never outgrows one board.
std::vector<TxLook> LookAtIds(const std::vector<std::string>& ids, const BoardLoadOptions& options) {
    // With no ids (no network, say) there is nothing to learn and nothing to drop.
    if (!options.useCache || ids.empty()) return LookAtTransactions(ids, options.fetchThreads);
    const BoardCache cached = ReadBoardCache();
    std::vector<TxLook> looks(ids.size());
    std::vector<std::string> missing;
    std::vector<size_t> missingAt;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto it = cached.find(ids[i]);
        if (it == cached.end()) {
            missing.push_back(ids[i]);
            missingAt.push_back(i);
        } else if (it->second.hasRecord) {
            looks[i] = {TxLook::Kind::Record, it->second.record};
        } else {
            looks[i].kind = TxLook::Kind::NoRecord;
        }
    }
    std::vector<TxLook> fetched = LookAtTransactions(missing, options.fetchThreads);
    for (size_t j = 0; j < fetched.size(); ++j) looks[missingAt[j]] = std::move(fetched[j]);

    BoardCache next;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (looks[i].kind == TxLook::Kind::Unfetched) continue;
        CachedTx& entry = next[ids[i]];
        entry.hasRecord = looks[i].kind == TxLook::Kind::Record;
        if (entry.hasRecord) entry.record = BoardFields(looks[i].record);
    }
    if (next.size() != cached.size() ||
        !std::equal(next.begin(), next.end(), cached.begin(), [](const auto& a, const auto& b) {
            return a.first == b.first && a.second.hasRecord == b.second.hasRecord;
        }))
        WriteBoardCache(next);
    return looks;
}

// Asks the directory for every distinct writer side by side, so that the
// checks in record order find each key remembered instead of waiting for one
// request after another.
void AskForWriters(const std::vector<TxLook>& looks, int threads) {
    std::map<std::string, std::pair<std::string, std::string>> writers;  // name -> (actor, paymail)
    for (const TxLook& look : looks) {
        if (look.kind != TxLook::Kind::Record) continue;
        const std::string actor = base::StringMember(look.record, "actor");
        writers.emplace(base::LowerAscii(relay::NormalizeIdentity(actor)),
                        std::make_pair(actor, base::StringMember(look.record, "paymail")));
    }
    std::vector<std::pair<std::string, std::string>> list;
    for (auto& [name, writer] : writers) list.push_back(std::move(writer));
    ForEachIndex(list.size(), threads, [&](size_t i) { relay::LookupIdentityKey(list[i].first, list[i].second); });
}

// Merges one of the player's own scores into the week's entries.
void Merge(std::vector<BoardEntry>& entries, const std::string& paymail, const std::string& address, int64_t score,
           const std::string& txid) {
    if (score < 1) return;
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const BoardEntry& e) {
        if (!txid.empty()) return e.txid == txid;
        return e.score == score && (e.paymail == paymail || e.payAddr == address);
    });
    if (known) return;
    BoardEntry e;
    e.handle = paymail;
    e.paymail = paymail;
    e.payAddr = address;
    e.game = kGameName;
    e.score = score;
    e.txid = txid;
    e.ts = 0;
    entries.push_back(std::move(e));
}

// The current run's score: pending, else the finished run's own.
int64_t CurrentRunScore(const BoardRunState& run) {
    if (run.pendingScore >= 1) return run.pendingScore;
    if (run.phase == game::RunPhase::Finished || run.phase == game::RunPhase::Recorded) return run.currentScore;
    return run.pendingScore;
}

struct BestCandidate {
    std::string txid, payAddr, paymail;
    int64_t score = 0, ts = 0;
};

BestCandidate CandidateFrom(const Json& item) {
    return {base::StringMember(item, "txid"), base::StringMember(item, "pay_addr"), base::StringMember(item, "paymail"),
            base::LooseIntegerMember(item, "score"), base::LooseIntegerMember(item, "ts")};
}

void Consider(WeeklyBoard& board, const BestCandidate& c) {
    if (c.score <= 0) return;
    if (board.hasBest && c.score < board.best.score) return;
    if (board.hasBest && c.score == board.best.score && !(c.ts > board.best.ts || board.best.txid.empty())) return;
    BoardEntry e;
    e.handle = c.paymail;
    e.paymail = c.paymail;
    e.payAddr = c.payAddr;
    e.game = kGameName;
    e.txid = c.txid;
    e.score = c.score;
    e.ts = c.ts;
    board.best = std::move(e);
    board.hasBest = true;
}

}  // namespace

bool BoardOrder(const BoardEntry& a, const BoardEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.ts > b.ts;
}

bool CollectWeeklyScores(WeeklyBoard& board, const BoardLoadOptions& options) {
    board.entries.clear();
    board.best = {};
    board.hasBest = false;
    const int64_t now = options.now;
    const int64_t weekStart = WeekStart(now);
    board.weekKey = WeekKey(weekStart);

    const std::vector<std::string> ids = CollectRecordTxids();
    const std::vector<TxLook> looks = LookAtIds(ids, options);
    AskForWriters(looks, options.fetchThreads);
    std::vector<ScoreRecord> kept;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The writer's key is checked on every load: the directory may have
        // changed hands since the record was first seen.
        if (looks[i].kind == TxLook::Kind::Record && NamesItsWriter(looks[i].record) &&
            relay::CheckRecordWriter(looks[i].record))
            kept.push_back(FromRecord(ids[i], looks[i].record));
    }

    for (const ScoreRecord& s : kept) {
        if (s.week != weekStart || s.score < 1) continue;
        if (std::any_of(board.entries.begin(), board.entries.end(),
                        [&](const BoardEntry& e) { return e.txid == s.txid; }))
            continue;
        board.entries.push_back(ToEntry(s));
    }
    SortAndCut(board.entries);

    for (const ScoreRecord& s : kept) {
        if (s.score <= 0 || s.game != kGameName) continue;
        if (!board.hasBest || s.score > board.best.score || (s.score == board.best.score && s.ts > board.best.ts)) {
            board.best = ToEntry(s);
            board.hasBest = true;
        }
    }
    board.message = board.entries.empty() ? (board.hasBest ? kNoScoresThisWeek : kNoScoresPosted) : "";
    return board.hasBest;
}

void MergeLocalScores(WeeklyBoard& board, const BoardRunState& run, int64_t weekStart) {
    if (run.weekScores.is_array()) {
        for (const Json& item : run.weekScores) {
            if (!item.is_object() || base::LooseIntegerMember(item, "week") != weekStart) continue;
            Merge(board.entries, base::StringMember(item, "paymail"), base::StringMember(item, "pay_addr"),
                  base::LooseIntegerMember(item, "score"), base::StringMember(item, "txid"));
        }
    }
    const int64_t score = CurrentRunScore(run);
    if (score >= 1) Merge(board.entries, run.playerPaymail, run.playerAddress, score, run.recordTxid);
    SortAndCut(board.entries);
}

void MergeLocalBest(WeeklyBoard& board, const BoardRunState& run) {
    if (run.bestEver.is_object()) Consider(board, CandidateFrom(run.bestEver));
    if (run.weekScores.is_array()) {
        for (const Json& item : run.weekScores)
            if (item.is_object()) Consider(board, CandidateFrom(item));
    }
    const int64_t score = CurrentRunScore(run);
    if (score > 0) Consider(board, {run.recordTxid, run.playerAddress, run.playerPaymail, score, 0});
}

WeeklyBoard BuildWeeklyBoard(const BoardRunState& run, const BoardLoadOptions& options) {
    WeeklyBoard board;
    CollectWeeklyScores(board, options);
    MergeLocalScores(board, run, WeekStart(options.now));
    MergeLocalBest(board, run);
    std::vector<BoardEntry> avatars = board.entries;
    if (board.hasBest) avatars.push_back(board.best);
    LoadAvatars(avatars);
    return board;
}

}  // namespace arcade
