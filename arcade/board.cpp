#include "arcade/board.h"

#include <algorithm>
#include <map>

#include "arcade/avatars.h"
#include "arcade/board_cache.h"
#include "arcade/board_fetch.h"
#include "arcade/board_sources.h"
#include "arcade/entry_check.h"
#include "arcade/identity_check.h"
#include "arcade/record_verdict.h"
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

constexpr int64_t kWeekSeconds = 7 * 86400;

// The transactions of a load with what is known of each.
struct LoadedTxs {
    std::vector<std::string> ids;
    std::vector<CachedTx> txs;
    bool learned = false;  // something new to keep in the cache file
};

// Looks at `page`: from the cache where it settles the transaction, else
// fetched side by side. A record still in the mempool is fetched again (its
// block decides its order among the records of its entry) but keeps what its
// tape and entry were found to be.
void LookAtPage(const std::vector<std::string>& page, const BoardCacheFile& cache, int threads, LoadedTxs& loaded) {
    std::vector<std::string> missing;
    std::vector<size_t> missingAt;
    for (const std::string& id : page) {
        const auto it = cache.txs.find(id);
        CachedTx tx = it == cache.txs.end() ? CachedTx{} : it->second;
        const bool settled = it != cache.txs.end() && (tx.look.kind == TxLook::Kind::NoRecord || tx.look.height > 0);
        if (!settled) {
            missing.push_back(id);
            missingAt.push_back(loaded.txs.size());
        }
        loaded.ids.push_back(id);
        loaded.txs.push_back(std::move(tx));
    }
    std::vector<TxLook> fetched = LookAtTransactions(missing, threads);
    for (size_t j = 0; j < fetched.size(); ++j) {
        if (fetched[j].kind != TxLook::Kind::Unfetched) loaded.learned = true;
        loaded.txs[missingAt[j]].look = std::move(fetched[j]);
    }
}

// The ids of the oracle address page by page, until a page reaches back past
// the start of last week (records of last week may name the same entries as
// this week's) or the lists end.
LoadedTxs ListAndLook(int64_t weekStart, const BoardCacheFile& cache, int threads) {
    LoadedTxs loaded;
    RecordListing listing;
    const int64_t reachBack = weekStart - kWeekSeconds;
    while (!listing.done) {
        const size_t before = loaded.ids.size();
        LookAtPage(NextListingPage(listing), cache, threads, loaded);
        bool older = false;
        for (size_t i = before; i < loaded.txs.size(); ++i)
            older = older || (loaded.txs[i].look.time > 0 && loaded.txs[i].look.time < reachBack);
        if (older) break;
    }
    // The best record ever seen may be older than any list reaches.
    if (!cache.best.empty() && std::find(loaded.ids.begin(), loaded.ids.end(), cache.best) == loaded.ids.end()) {
        if (const auto it = cache.txs.find(cache.best); it != cache.txs.end()) {
            loaded.ids.push_back(cache.best);
            loaded.txs.push_back(it->second);
        }
    }
    return loaded;
}

struct Candidate {
    size_t at = 0;  // into LoadedTxs
    ScoreRecord record;
    EntryUse use;
    bool firstUse = true;
    bool thisWeek = false;
    bool checked = false;
    Verdict verdict = Verdict::NotChecked;
};

// Whether each record is the first to name its entry, among every record
// with a valid signature that the load saw.
void MarkFirstUses(std::vector<Candidate>& candidates) {
    std::map<std::string, const EntryUse*> first;
    for (const Candidate& c : candidates) {
        const std::string entry = base::LowerAscii(c.record.entry);
        const auto it = first.find(entry);
        if (it == first.end() || UsedBefore(c.use, *it->second)) first[entry] = &c.use;
    }
    for (Candidate& c : candidates) c.firstUse = first[base::LowerAscii(c.record.entry)] == &c.use;
}

// The facts of one record: cached ones reused, the rest asked for. The tape
// is replayed only when nothing else has already ruled the record out.
void CheckCandidate(Candidate& c, CachedTx& tx) {
    const Json& record = tx.look.record;
    RecordFacts facts;
    facts.score = c.record.score;
    facts.week = c.record.week;
    facts.height = tx.look.height;
    facts.firstUse = c.firstUse;
    // The writer's key is checked on every load: the directory may have
    // changed hands since the record was first seen.
    facts.writerOk = NamesItsWriter(record) && relay::CheckRecordWriter(record);
    facts.frozen = facts.writerOk && IsKeyFrozen(c.record.pubkey);
    if (facts.writerOk && !facts.frozen && !IsSettled(tx.entry)) tx.entry = LookUpEntry(c.record.entry);
    facts.entry = tx.entry;
    facts.tape = tx.tape;
    Verdict verdict = Judge(facts);
    if (verdict == Verdict::NotChecked && tx.tape.kind == TapeFacts::Kind::Unchecked &&
        tx.entry.kind == EntryFacts::Kind::Paid) {
        if (record.contains("tape")) {
            tx.tape = CheckTape(record);
        } else {
            const TxFetch again = FetchTransaction(c.record.txid);
            const std::optional<Json> full =
                again.kind == TxFetch::Kind::Whole ? FindScoreRecord(again.tx) : std::nullopt;
            if (full) tx.tape = CheckTape(*full);
        }
        facts.tape = tx.tape;
        verdict = Judge(facts);
    }
    c.checked = true;
    c.verdict = verdict;
}

// Higher claimed score first, then the later ts, then the txid: the order in
// which records are checked and the board is filled.
bool ClaimOrder(const Candidate& a, const Candidate& b) {
    if (a.record.score != b.record.score) return a.record.score > b.record.score;
    if (a.record.ts != b.record.ts) return a.record.ts > b.record.ts;
    return a.record.txid < b.record.txid;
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

std::string NotVerifiedText(size_t count) {
    if (count == 0) return {};
    return std::to_string(count) + (count == 1 ? " record did not verify" : " records did not verify");
}

std::string CheckingText(size_t checked, size_t total) {
    return "Checking scores... " + std::to_string(checked) + " of " + std::to_string(total);
}

bool CollectWeeklyScores(WeeklyBoard& board, const BoardLoadOptions& options) {
    board.entries.clear();
    board.weekRecords.clear();
    board.notVerified = 0;
    board.best = {};
    board.hasBest = false;
    const int64_t weekStart = WeekStart(options.now);
    board.weekKey = WeekKey(weekStart);

    const BoardCacheFile cache = options.useCache ? ReadBoardCache() : BoardCacheFile{};
    LoadedTxs loaded = ListAndLook(weekStart, cache, options.fetchThreads);

    std::vector<Candidate> candidates;
    for (size_t i = 0; i < loaded.ids.size(); ++i) {
        const TxLook& look = loaded.txs[i].look;
        if (look.kind != TxLook::Kind::Record) continue;
        Candidate c;
        c.at = i;
        c.record = FromRecord(loaded.ids[i], look.record);
        c.use = {look.height, c.record.ts, c.record.txid};
        c.thisWeek = c.record.week == weekStart && c.record.score >= 1;
        candidates.push_back(std::move(c));
    }
    MarkFirstUses(candidates);
    std::sort(candidates.begin(), candidates.end(), ClaimOrder);
    const size_t weekTotal =
        std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.thisWeek; });

    // From the top down, a batch at a time, until the board is full and the
    // best ever is known: the records below cost nothing.
    size_t counted = 0, weekChecked = 0, next = 0;
    const Candidate* best = nullptr;
    const size_t batchSize = static_cast<size_t>(std::max(options.fetchThreads, 1));
    while (next < candidates.size() && (options.checkEveryRecord || counted < kMaxBoardEntries || !best)) {
        std::vector<size_t> batch;
        for (; next < candidates.size() && batch.size() < batchSize; ++next) {
            const Candidate& c = candidates[next];
            const bool forWeek = c.thisWeek && (options.checkEveryRecord || counted < kMaxBoardEntries);
            const bool forBest = !best && c.record.score > 0;
            if (forWeek || forBest) batch.push_back(next);
        }
        ForEachIndex(batch.size(), options.fetchThreads,
                     [&](size_t j) { CheckCandidate(candidates[batch[j]], loaded.txs[candidates[batch[j]].at]); });
        for (const size_t k : batch) {
            const Candidate& c = candidates[k];
            if (c.thisWeek) ++weekChecked;
            if (c.verdict != Verdict::Counted) continue;
            if (c.thisWeek) ++counted;
            if (!best && c.record.score > 0) best = &c;
        }
        if (!batch.empty()) loaded.learned = true;
        if (options.progress) options.progress(std::min(weekChecked, weekTotal), weekTotal);
    }

    for (const Candidate& c : candidates) {
        if (!c.thisWeek) continue;
        const CachedTx& tx = loaded.txs[c.at];
        board.weekRecords.push_back({c.record, c.checked, c.verdict, tx.tape.replayed, tx.look.height, tx.look.time});
        // A record that could not be checked yet has not failed.
        if (c.checked && c.verdict != Verdict::Counted && c.verdict != Verdict::NotChecked) ++board.notVerified;
        if (c.verdict == Verdict::Counted) board.entries.push_back(ToEntry(c.record));
    }
    SortAndCut(board.entries);
    if (best) {
        board.best = ToEntry(best->record);
        board.hasBest = true;
    }
    board.message = board.entries.empty() ? (board.hasBest ? kNoScoresThisWeek : kNoScoresPosted) : "";

    if (options.useCache && (loaded.learned || (best && best->record.txid != cache.best))) {
        BoardCacheFile next;
        for (size_t i = 0; i < loaded.ids.size(); ++i)
            if (loaded.txs[i].look.kind != TxLook::Kind::Unfetched) next.txs[loaded.ids[i]] = loaded.txs[i];
        next.best = best ? best->record.txid : cache.best;
        WriteBoardCache(next);
    }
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
