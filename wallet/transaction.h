// BSV transactions: the outputs the wallet asks for, the coins it spends, the
// wire serialisation, reading raw transactions back, and the FORKID signature
// hash that both the signer and the devnet's ledger use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wallet/hash.h"
#include "wallet/hex.h"

namespace qx {

using Hash160 = std::array<uint8_t, 20>;

struct TxOutput {
    int64_t amount = 0;  // satoshis; 0 for data outputs
    Bytes script;        // locking script
};

struct SpendInput {
    std::string txid;  // 64 hex digits, display (byte-reversed) order
    uint32_t vout = 0;
    int64_t value = 0;
    Bytes unlockingScript;  // empty until signed
    Bytes lockingScript;    // the funding output's script when known
    std::string privateKey;  // 64 hex digits; empty: the wallet's current receive key
    std::string publicKey;   // 66 hex digits; empty: the wallet's current receive key
    Hash160 ownerHash{};     // HASH160 of the owning address; used when lockingScript is empty
};

// A transaction read from its wire form.
struct ParsedInput {
    Hash256 prevTxid{};  // internal byte order
    uint32_t vout = 0;
    Bytes script;
    uint32_t sequence = 0;
};

struct ParsedTransaction {
    uint32_t version = 0;
    std::vector<ParsedInput> inputs;
    std::vector<TxOutput> outputs;
    uint32_t lockTime = 0;
};

inline constexpr uint32_t kSighashAllForkId = 0x41;

// Reads a whole raw transaction; nothing on malformed or trailing bytes.
std::optional<ParsedTransaction> ParseTransaction(const Bytes& raw);

// The transaction id of a raw transaction: SHA256d, byte-reversed, lower-case hex.
std::string TransactionId(const Bytes& raw);

// The BIP143-style digest signed under SIGHASH_ALL|FORKID for input `index`.
Hash256 ForkIdSignatureHash(const ParsedTransaction& tx, size_t index, const Bytes& scriptCode, int64_t amount,
                            uint32_t sighashType = kSighashAllForkId);

}  // namespace qx
