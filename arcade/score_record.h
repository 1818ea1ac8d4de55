// The score record of a finished run: the "arcade_score" record that Record
// score signs and pays for, with the run's tape and its hash so that anyone
// can replay the run from its entry payment and check the score.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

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

struct SignedRecord {
    bool ok = false;
    std::string error;    // what to show when !ok
    std::string payload;  // the compact record text to pay for
};

// Builds the record of a finished run from the connected wallet's alias and
// receive address and the clock, then signs and checks it (SignRecord). The
// error is the signer's text, or kScoreSignFailed when it gave none.
SignedRecord PrepareScoreRecord(int64_t score, const std::string& enterTxid, const game::InputTape& tape);

}  // namespace arcade
