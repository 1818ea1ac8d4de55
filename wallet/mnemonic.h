// BIP39 mnemonics: new ones from random entropy, the 12-word check against the
// English list and its checksum, and the seed a mnemonic gives.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "wallet/hash.h"

namespace wallet {

// The standard English list, in its standard (alphabetical) order.
const std::array<const char*, 2048>& Bip39EnglishWords();
// The position of a lower-case word in the list; -1 when it is not there.
int Bip39WordIndex(std::string_view word);

// Exactly 12 words of the list (separated by runs of spaces or tabs, any
// case) whose last 4 bits match the first 4 bits of SHA-256 of the first 128.
bool ValidateMnemonic(const std::string& mnemonic);

// The 12 words of 128 bits of entropy followed by the first 4 bits of their
// SHA-256, single spaces between words.
std::string MnemonicFromEntropy(const std::array<uint8_t, 16>& entropy);
// A new 12-word mnemonic from 128 bits of OpenSSL randomness; empty when the
// random generator fails. The entropy is wiped before returning.
std::string NewMnemonic();

// PBKDF2-HMAC-SHA512 of the mnemonic exactly as given, salt "mnemonic", 2048
// rounds. False only when the library fails (the seed is then wiped).
bool MnemonicSeed(const std::string& mnemonic, Hash512& seed);

}  // namespace wallet
