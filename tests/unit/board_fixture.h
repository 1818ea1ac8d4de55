// What the board tests share: score records that pass every check unless a
// test spoils them. Each record names an entry of its own that the scripted
// server answers as a paid, mined entry transaction, carries a real autopilot
// tape played from that entry and claims the score its tape replays to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "arcade/board.h"
#include "arcade/entry_check.h"
#include "arcade/week.h"
#include "base/bytes.h"
#include "base/hash.h"
#include "game/autopilot.h"
#include "game/tape.h"
#include "tests/unit/records_fixture.h"
#include "wallet/base58.h"
#include "wallet/script.h"

namespace board_test {

using records_test::Json;

constexpr int64_t kNow = 1767225600;  // Thursday 2026-01-01
inline const int64_t kWeek = arcade::WeekStart(kNow);
inline const int64_t kLastWeek = kWeek - 7 * 86400;
inline const std::string kOraclePath = "/oi/oracle/wyrmstrike/txids";
constexpr int64_t kEntryHeight = 900000;  // every entry's block; records are mined in the next

inline std::string Txid(const std::string& label) {
    const base::Hash256 h = base::Sha256(label);
    return base::HexEncode(h.data(), h.size());
}
inline std::string Txid(int n) { return Txid("board tx " + std::to_string(n)); }

// An autopilot run from `entry`; the player stops pressing keys after
// `playMs`, so a longer run scores more.
struct PlayedRun {
    std::string tapeHex;
    int64_t score = 0;
};
inline PlayedRun Play(const std::string& entry, uint64_t playMs) {
    const game::RunDriver played = game::Autoplay({entry, 18, 1, playMs});
    return {base::HexEncode(game::SerializeTape(played.tape)), played.state.score};
}

// An output paying `sats` to `address`, as the explorer decodes it.
inline Json PaymentOutput(int n, const std::string& address, int64_t sats) {
    const std::optional<base::Hash160> hash = wallet::DecodeAddress(address);
    const std::string hex = "76a914" + base::HexEncode(hash->data(), hash->size()) + "88ac";
    return {{"n", n}, {"value", static_cast<double>(sats) / 1e8}, {"scriptPubKey", {{"hex", hex}}}};
}

inline Json EntryTx(const std::string& txid, int64_t houseSats, int64_t potSats, int64_t blockTime,
                    int64_t height = kEntryHeight) {
    const config::Config& config = config::GetConfig();
    Json tx = {
        {"txid", txid},
        {"vout", {PaymentOutput(0, config.houseAddress, houseSats), PaymentOutput(1, config.potAddress, potSats)}}};
    if (height > 0) {
        tx["blockheight"] = height;
        tx["blocktime"] = blockTime;
    }
    return tx;
}

class BoardFixture : public records_test::RecordsFixture {
protected:
    struct Row {
        std::string writer;
        uint64_t playMs;  // how long the autopilot plays: the score grows with it
        int64_t week;
        int64_t ts;
        std::string game = "wyrmstrike";
        std::optional<int64_t> claim = std::nullopt;  // the score the record claims; the replayed one when empty
    };

    static std::string EntryOf(const Row& row) {
        return Txid("entry of " + row.writer + " " + std::to_string(row.week) + " " + std::to_string(row.ts));
    }
    // Serves the row's entry as a paid transaction mined in the record's
    // week and returns the signed record.
    Json Record(const Row& row) {
        const std::string entry = EntryOf(row);
        ServeEntry(entry, EntryTx(entry, arcade::kEntryHouseSats, arcade::kEntryPotSats, row.week + 60));
        const PlayedRun run = Play(entry, row.playMs);
        Json r = {{"protocol", "Orb-Relay"},
                  {"type", "arcade_score"},
                  {"location", "arcade"},
                  {"handle", row.writer},
                  {"actor", row.writer},
                  {"paymail", row.writer + "@" + host},
                  {"game", row.game},
                  {"score", row.claim.value_or(run.score)},
                  {"week", row.week},
                  {"entry", entry},
                  {"pay_addr", "1Pay"},
                  {"tape", run.tapeHex},
                  {"tape_hash", game::TapeHash(run.tapeHex)},
                  {"ts", row.ts}};
        return records_test::Signed(KeyOf(row.writer), r);
    }
    records_test::Writer KeyOf(const std::string& name) {
        records_test::Writer w = records_test::WriterFor("board writer " + name);
        Publish(name, w.publicKey);
        return w;
    }
    // A mined transaction paying the oracle with the record in its second
    // output, in the block after the entries, at the record's ts.
    static Json Tx(const std::string& txid, const Json& record) {
        const std::string text = record.dump();
        const int64_t time = record.value("week", int64_t{0}) + record.value("ts", int64_t{0});
        return {{"txid", txid},
                {"blockheight", kEntryHeight + 1},
                {"blocktime", time},
                {"vout",
                 {{{"n", 0}, {"value", 1e-8}, {"scriptPubKey", {{"hex", "76a914" + std::string(40, '1') + "88ac"}}}},
                  {{"n", 1},
                   {"value", 0},
                   {"scriptPubKey",
                    {{"hex", base::HexEncode(wallet::DataOutputScript(base::Bytes(text.begin(), text.end())))}}}}}}};
    }
    void Serve(const std::string& txid, const Json& record) {
        server.Script("/oi/tx/" + txid, {{200, Tx(txid, record).dump()}});
    }
    void ServeEntry(const std::string& txid, const Json& tx) { server.Script("/oi/tx/" + txid, {{200, tx.dump()}}); }
    // The oracle lists `records` as transactions 0, 1, ...
    void OracleOf(const std::vector<Json>& records) {
        Json ids = Json::array();
        for (size_t i = 0; i < records.size(); ++i) {
            ids.push_back(Txid(static_cast<int>(i)));
            Serve(Txid(static_cast<int>(i)), records[i]);
        }
        server.Script(kOraclePath, {{200, Json{{"txids", ids}}.dump()}});
    }
    // The records of `rows`, listed by the oracle; returned for their scores.
    std::vector<Json> Oracle(const std::vector<Row>& rows) {
        std::vector<Json> records;
        for (const Row& row : rows) records.push_back(Record(row));
        OracleOf(records);
        return records;
    }
    arcade::WeeklyBoard Load(bool useCache = false, int threads = 4, bool everyRecord = false) {
        arcade::WeeklyBoard board;
        arcade::BoardLoadOptions options{threads, useCache, kNow};
        options.checkEveryRecord = everyRecord;
        arcade::CollectWeeklyScores(board, options);
        return board;
    }
    size_t Fetches(int n) const { return server.Seen("/oi/tx/" + Txid(n)).size(); }
};

inline std::vector<std::pair<std::string, int64_t>> Lines(const arcade::WeeklyBoard& board) {
    std::vector<std::pair<std::string, int64_t>> lines;
    for (const arcade::BoardEntry& e : board.entries) lines.emplace_back(e.handle, e.score);
    return lines;
}

inline int64_t ScoreOf(const Json& record) { return record.at("score").get<int64_t>(); }

}  // namespace board_test
