#include "arcade/score_record.h"

#include <ctime>
#include <mutex>

#include "arcade/week.h"
#include "base/bytes.h"
#include "relay/canonical.h"
#include "relay/data_push.h"
#include "relay/record.h"
#include "wallet/wallet_file.h"

namespace arcade {
namespace {

// The longest tape, in hex, must fit the largest record a reader accepts.
static_assert(relay::kMaxRecordBytes >=
              2 * (game::kTapeHeaderBytes + game::kTapeEntryBytes * game::kMaxTapeEntries) + 4096);

std::string ReceiveAddress() {
    std::lock_guard<std::mutex> lock(wallet::WalletMutex());
    wallet::WalletState& wallet = wallet::ProcessWallet();
    return wallet::LoadWallet(wallet) ? wallet.receiveAddress : std::string();
}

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

SignedRecord PrepareScoreRecord(int64_t score, const std::string& enterTxid, const game::InputTape& tape) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    ScoreRecordFields fields;
    fields.handle = relay::CurrentAlias();
    fields.score = score;
    fields.week = WeekStart(now);
    fields.entry = enterTxid;
    fields.payAddr = ReceiveAddress();
    fields.tapeHex = base::HexEncode(game::SerializeTape(tape));
    fields.ts = now;
    nlohmann::json record = BuildScoreRecord(fields);

    SignedRecord out;
    if (!relay::SignRecord(record, &out.error)) {
        if (out.error.empty()) out.error = kScoreSignFailed;
        return out;
    }
    out.payload = relay::SerializeRecord(record);
    // A record the board could not read back must not be paid for.
    if (out.payload.empty() || out.payload.size() > relay::kMaxRecordBytes) {
        out.payload.clear();
        out.error = kScoreSignFailed;
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace arcade
