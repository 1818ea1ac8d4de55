// BSV transactions: the outputs the wallet asks for, the coins it spends, the
// wire serialisation, reading raw transactions back, and the FORKID signature
// hash that both the signer and the devnet's ledger use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/secret_key.h"

namespace wallet {

struct TxOutput {
    int64_t amount = 0;  // satoshis; 0 for data outputs
    base::Bytes script;  // locking script
};

struct SpendInput {
    std::string txid;  // 64 hex digits, display (byte-reversed) order
    uint32_t vout = 0;
    int64_t value = 0;
    base::Bytes unlockingScript;  // empty until signed
    base::Bytes lockingScript;    // the funding output's script when known
    SecretKey privateKey;         // empty: the wallet's current receive key
    std::string publicKey;        // 66 hex digits; empty: the wallet's current receive key
    base::Hash160 ownerHash{};    // HASH160 of the owning address; used when lockingScript is empty
};

// A transaction read from its wire form.
struct ParsedInput {
    base::Hash256 prevTxid{};  // internal byte order
    uint32_t vout = 0;
    base::Bytes script;
    uint32_t sequence = 0;
};

struct ParsedTransaction {
    uint32_t version = 0;
    std::vector<ParsedInput> inputs;
    std::vector<TxOutput> outputs;
    uint32_t lockTime = 0;
};

inline constexpr uint32_t kSighashAllForkId = 0x41;
inline constexpr uint32_t kFinalSequence = 0xffffffff;

// Reads a whole raw transaction; nothing on malformed or trailing bytes.
// Counts and lengths must use the shortest CompactSize form.
std::optional<ParsedTransaction> ParseTransaction(const base::Bytes& raw);

// The transaction id of a raw transaction: SHA256d, byte-reversed, lower-case hex.
std::string TransactionId(const base::Bytes& raw);

// The BIP143-style digest signed under SIGHASH_ALL|FORKID for input `index`.
// Other base types (NONE, SINGLE, ANYONECANPAY) follow the same scheme. An
// index outside the inputs gives an all-zero digest, which no caller signs.
base::Hash256 ForkIdSignatureHash(const ParsedTransaction& tx, size_t index, const base::Bytes& scriptCode,
                                  int64_t amount, uint32_t sighashType = kSighashAllForkId);

// Appends a CompactSize count: one byte below 253, else fd/fe/ff and 2/4/8 bytes little-endian.
void AppendCompactSize(base::Bytes& out, uint64_t value);
// The number of bytes AppendCompactSize writes for `value`.
size_t CompactSizeLength(uint64_t value);

// The wallet's transactions: version 1, every input final, lock time 0. The
// estimate form writes each unlocking script as the single byte 6b (the length
// prefix of a 107-byte script) and no script; it only sizes the fee. Empty when
// an input's txid is not 32 bytes of hex.
base::Bytes SerializeTransaction(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs,
                                 bool estimate = false);
// A parsed transaction written back in its wire form.
base::Bytes SerializeTransaction(const ParsedTransaction& tx);
// The wallet's transaction in parsed form (for the signature hash); nothing
// when an input's txid is not 32 bytes of hex.
std::optional<ParsedTransaction> ToParsedTransaction(const std::vector<SpendInput>& inputs,
                                                     const std::vector<TxOutput>& outputs);

}  // namespace wallet
