// Creating a wallet, from new words or restored from a person's words: its
// file in a folder of its own, then its entry in the registry as the active
// wallet.
#pragma once

#include <string>

namespace satchel {

// The words as the wallet stores them: lower-case, trimmed, one space between
// words (the seed depends on the exact text, so a restore typed in capitals or
// with extra blanks must give the same wallet).
std::string CanonicalWords(const std::string& words);

struct NewWallet {
    std::string id;     // set on success
    std::string error;  // set on failure
};

// Creates an HD wallet from `words` (checked: 12 words of the list with their
// checksum) named `name` ("Wallet N" when empty), and makes it active. The
// wallet file is written before the registry names it, so a listed wallet
// always has its file.
NewWallet CreateWallet(const std::string& name, const std::string& words);

inline constexpr const char* kBadWords =
    "those words are not a valid 12-word recovery phrase: check each word and their order";

}  // namespace satchel
