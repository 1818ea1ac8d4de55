/*
 * Re-fetches a board entry's transaction, finds its score record, checks the tape against the
 * signed hash, then parses the tape and replays it from the entry id. The replayed score is
 * compared with the board's score. Each failure before the replay sets problem and leaves checked
 * false.
 */
#include "arcade/replay_check.h"

#include "arcade/board_sources.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "game/replay.h"
#include "game/tape.h"
#include "relay/fields.h"

namespace arcade {

ReplayCheck ReplayBoardRecord(const BoardEntry& entry) {
    ReplayCheck check;
    const std::optional<nlohmann::json> tx = FetchTransaction(entry.txid);
    const std::optional<nlohmann::json> record = tx ? FindScoreRecord(*tx) : std::nullopt;
    // A failed fetch and a transaction without a score record both end here with the same problem
    // text.
    if (!record) {
        check.problem = "the transaction could not be fetched again";
        return check;
    }
    // The signature covers the hash, not the tape: only a tape with the
    // signed hash is the writer's.
    const std::string tapeHex = base::StringMember(*record, "tape");
    const std::string hash = game::TapeHash(tapeHex);
    if (hash.empty() || hash != base::LowerAscii(base::StringMember(*record, "tape_hash"))) {
        check.problem = "the tape does not match its signed hash";
        return check;
    }
    const base::Result<game::InputTape> tape = game::ParseSerializedTape(base::HexDecode(game::TrimLower(tapeHex)));
    if (!tape) {
        check.problem = "the tape does not read: " + tape.message();
        return check;
    }
    check.checked = true;
    check.replayed = game::ReplayTape(entry.entry, *tape).state.score;
    // match is set only after the replay has run, so it stays false whenever checked is false.
    check.match = check.replayed == entry.score;
    return check;
}

}  // namespace arcade
