// Whether the platform has frozen the connected wallet's identity; Play
// takes no entry fee from a frozen one. Fails open: no answer is not frozen.
#pragma once

#include <string>

namespace arcade {

inline constexpr const char* kIdentityFrozen = "This identity is frozen. No play.";

// Asks the platform about the wallet's identity key (an HD wallet's identity
// key, a single-key wallet's own key). *note gets the platform's note.
bool CheckIdentityFrozen(std::string* note);

// Whether the platform has frozen the identity key `pubkeyHex` (a board
// record's writer). Answers are remembered for 30 minutes, as directory keys
// are; no answer is not frozen, and a key that is not hex is not asked about.
bool IsKeyFrozen(const std::string& pubkeyHex);

}  // namespace arcade
