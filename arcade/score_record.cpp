/*
 * Builds the arcade_score record of a finished run from the run and a RecordWriter, signs it, and
 * returns the compact text to pay for. The tape is stored as hex with its hash beside it. The
 * signature covers that hash, so anyone can check and replay the run.
 */
#include "arcade/score_record.h"

#include "arcade/week.h"
#include "base/bytes.h"
#include "base/result.h"
#include "relay/canonical.h"
#include "relay/data_push.h"
#include "relay/record.h"

namespace arcade {
namespace {

// The longest tape, in hex, must fit the largest record a reader accepts.
static_assert(relay::kMaxRecordBytes >=
              2 * (game::kTapeHeaderBytes + game::kTapeEntryBytes * game::kMaxTapeEntries) + 4096);

}  // namespace

nlohmann::json BuildScoreRecord(const ScoreRecordFields& f) {
    nlohmann::json record;
    record["protocol"] = relay::kProtocol;
    record["type"] = "arcade_score";
    record["location"] = "arcade";
    record["handle"] = f.handle;
    record["game"] = kGameName;
    record["score"] = f.score;
    record["week"] = f.week;
    record["entry"] = f.entry;
    record["pay_addr"] = f.payAddr;
    record["tape"] = f.tapeHex;
    record["tape_hash"] = game::TapeHash(f.tapeHex);
    record["ts"] = f.ts;
    return record;
}

base::Result<std::string> PrepareScoreRecord(int64_t score, const std::string& enterTxid, const game::InputTape& tape,
                                             const RecordWriter& writer) {
    ScoreRecordFields fields;
    fields.handle = writer.alias;
    fields.score = score;
    // The week and ts both come from the writer's single clock reading, so they describe the same
    // instant.
    fields.week = WeekStart(writer.now);
    fields.entry = enterTxid;
    fields.payAddr = writer.payAddr;
    // The hex written here is the same text that BuildScoreRecord hashes for "tape_hash", so the
    // hash stands for exactly the tape text stored.
    fields.tapeHex = base::HexEncode(game::SerializeTape(tape));
    fields.ts = writer.now;
    nlohmann::json record = BuildScoreRecord(fields);

    const base::Result<void> signedRecord = relay::SignRecord(record);
    if (!signedRecord.ok())
        return base::Fail(signedRecord.kind(),
                          signedRecord.message().empty() ? kScoreSignFailed : signedRecord.message());
    const std::string payload = relay::SerializeRecord(record);
    // A record the board could not read back must not be paid for.
    if (payload.empty() || payload.size() > relay::kMaxRecordBytes)
        return base::Fail(base::ErrorKind::Failed, kScoreSignFailed);
    return payload;
}

}  // namespace arcade
