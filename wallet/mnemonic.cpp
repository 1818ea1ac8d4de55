/*
 * Converts between 128 bits of entropy and a 12-word BIP39 English mnemonic, checks a typed
 * mnemonic's words and checksum, and derives the seed. Each word stands for an 11-bit index into
 * the sorted list, and 12 × 11 = 132 bits, the 128 entropy bits then 4 checksum bits, packed most
 * significant bit first into a 17-byte buffer. Every scratch copy of secret material is wiped with
 * OPENSSL_cleanse before returning. ValidateMnemonic accepts any case and runs of blanks, but
 * MnemonicSeed hashes the text exactly as given, so "Abandon" and "abandon" give different seeds.
 */
#include "mnemonic.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/hash.h"

namespace wallet {
namespace {

constexpr size_t kWordCount = 12;
constexpr int kSeedRounds = 2048;
constexpr char kSeedSalt[] = "mnemonic";

}  // namespace

// Binary search that needs the list sorted by byte comparison. A word past the last entry, or one
// that lands on a different entry, gives -1.
int Bip39WordIndex(std::string_view word) {
    const auto& words = Bip39EnglishWords();
    const auto at = std::lower_bound(words.begin(), words.end(), word,
                                     [](const char* entry, std::string_view w) { return std::string_view(entry) < w; });
    return at != words.end() && std::string_view(*at) == word ? static_cast<int>(at - words.begin()) : -1;
}

bool ValidateMnemonic(const std::string& mnemonic) {
    std::vector<int> values;
    std::string word;
    // Word positions are parts of the secret: the scratch copies are wiped.
    auto finishWord = [&]() -> bool {
        if (word.empty()) return true;
        // Once 12 words are held, a 13th is refused without a lookup, so any extra word fails the
        // check.
        const int index = values.size() < kWordCount ? Bip39WordIndex(word) : -1;
        // Wiped before clear(), because clear() keeps the old bytes in the buffer.
        OPENSSL_cleanse(word.data(), word.size());
        word.clear();
        if (index < 0) return false;
        values.push_back(index);
        return true;
    };
    bool ok = true;
    for (char c : mnemonic) {
        if (c == ' ' || c == '\t') {
            // A blank after a blank finishes an empty word, which finishWord accepts, so runs of
            // separators are fine. An unknown word stops the scan.
            if (!(ok = finishWord())) break;
        } else {
            // Only ASCII A–Z is lower-cased and only space and tab separate words, so a trailing
            // newline becomes part of the last word and fails its lookup.
            word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    // The last word has no separator after it. If ok is already false, finishWord is skipped and
    // the word text may still be held, which the next line wipes.
    ok = ok && finishWord() && values.size() == kWordCount;
    if (!word.empty()) OPENSSL_cleanse(word.data(), word.size());

    uint8_t bits[17] = {};  // 132 bits: 128 of entropy, 4 of checksum
    if (ok) {
        // Bit b of word i (from bit 10 down to bit 0) goes to position i*11+b. For example, the
        // last bit, 131, lands in bits[16] under mask 0x80>>3.
        for (size_t i = 0; i < kWordCount; ++i)
            for (int b = 0; b < 11; ++b)
                if (values[i] >> (10 - b) & 1) {
                    const size_t at = i * 11 + b;
                    bits[at / 8] |= static_cast<uint8_t>(0x80 >> (at % 8));
                }
        const base::Hash256 check = base::Sha256(bits, 16);
        // Positions 128–131 form the top nibble of bits[16], and its low nibble is always zero, so
        // only the top four bits are compared.
        ok = (check[0] & 0xf0) == (bits[16] & 0xf0);
    }
    OPENSSL_cleanse(bits, sizeof bits);
    if (!values.empty()) OPENSSL_cleanse(values.data(), values.size() * sizeof(int));
    return ok;
}

std::string MnemonicFromEntropy(const std::array<uint8_t, 16>& entropy) {
    uint8_t bits[17];  // 128 bits of entropy, then 4 bits of checksum
    std::copy(entropy.begin(), entropy.end(), bits);
    base::Hash256 check = base::Sha256(bits, 16);
    // The top 4 bits of the hash become positions 128–131, completing the 12th word.
    bits[16] = check[0] & 0xf0;
    OPENSSL_cleanse(check.data(), check.size());

    std::string words;
    words.reserve(kWordCount * 9);  // no reallocation leaves a partial copy behind
    for (size_t i = 0; i < kWordCount; ++i) {
        int index = 0;
        for (int b = 0; b < 11; ++b) {
            const size_t at = i * 11 + b;
            // Reads 11 bits most significant first, so the index is 0–2047 and always within the
            // 2048-entry list.
            index = index << 1 | (bits[at / 8] >> (7 - at % 8) & 1);
        }
        if (i > 0) words += ' ';
        words += Bip39EnglishWords()[static_cast<size_t>(index)];
        OPENSSL_cleanse(&index, sizeof index);
    }
    OPENSSL_cleanse(bits, sizeof bits);
    return words;
}

std::string NewMnemonic() {
    std::array<uint8_t, 16> entropy{};
    std::string words;
    // RAND_bytes returns 1 only on success; otherwise the empty string is returned.
    if (RAND_bytes(entropy.data(), static_cast<int>(entropy.size())) == 1) words = MnemonicFromEntropy(entropy);
    OPENSSL_cleanse(entropy.data(), entropy.size());
    return words;
}

bool MnemonicSeed(const std::string& mnemonic, Hash512& seed) {
    // The salt is the bare "mnemonic", with no passphrase appended.
    const bool ok = PKCS5_PBKDF2_HMAC(mnemonic.data(), static_cast<int>(mnemonic.size()),
                                      reinterpret_cast<const unsigned char*>(kSeedSalt), std::strlen(kSeedSalt),
                                      kSeedRounds, EVP_sha512(), static_cast<int>(seed.size()), seed.data()) == 1;
    if (!ok) OPENSSL_cleanse(seed.data(), seed.size());
    return ok;
}

}  // namespace wallet
