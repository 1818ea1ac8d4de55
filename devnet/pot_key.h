// The devnet's fixed pot key: the devnet profile's pot address belongs to it,
// so whoever runs a devnet (make play, the tests) can close a week and pay it
// out, as the operator does with the real pot. It is a published example key
// that everyone knows: nothing of value may ever be paid to its address.
#pragma once

#include <string>

#include "base/result.h"

namespace devnet {

// The example private key of the description of version 1 addresses; its
// compressed public key gives 1PMycacnJaSqwwJqjawXBErnLsZ7RkXUAs.
inline constexpr char kPotPrivateKeyHex[] = "18e14a7b6a307f426a94f8114701e7c8e774e7f9a47e2c2035db29a206321725";

// "pot.key" in the state folder: the key as hex on one line, mode 0600,
// written when missing. Answers its path; Unavailable when it cannot be
// written.
base::Result<std::string> EnsurePotKeyFile(const std::string& stateDir);

}  // namespace devnet
