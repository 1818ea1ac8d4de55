// The score record of a finished run: the "arcade_score" record that Record
// score signs and pays for, with the run's tape and its hash so that anyone
// can replay the run from its entry payment and check the score.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/record_writer.h"
#include "base/result.h"
#include "game/tape.h"

namespace arcade {

inline constexpr const char* kGameName = "wyrmstrike";
inline constexpr const char* kScoreSignFailed = "Could not sign the score.";

struct ScoreRecordFields {
    std::string handle;   // the connected wallet's paymail alias
    int64_t score = 0;    // the finished run's score
    int64_t week = 0;     // WeekStart of the moment of recording
    std::string entry;    // the entry payment's txid, as stored
    std::string payAddr;  // the wallet's receive address; empty when none loads
    std::string tapeHex;  // game::SerializeTape in lower-case hex
    int64_t ts = 0;       // Unix seconds
};

// The record before signing, with "tape_hash" computed from the tape.
nlohmann::json BuildScoreRecord(const ScoreRecordFields& fields);

// Builds the record of a finished run written by `writer`, signs and checks
// it (SignRecord) and answers the compact record text to pay for. The error is
// the signer's text, or kScoreSignFailed when it gave none.
base::Result<std::string> PrepareScoreRecord(int64_t score, const std::string& enterTxid, const game::InputTape& tape,
                                             const RecordWriter& writer);

}  // namespace arcade
