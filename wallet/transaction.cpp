/*
 * Writes and reads the wire form of the wallet's transactions. Little-endian and CompactSize
 * helpers write each field. SerializeTransaction writes either the wallet's own transaction from
 * SpendInputs, whose display-order txids it reverses into internal order, or a ParsedTransaction
 * back out. ParseTransaction reads raw bytes through a bounds-checked Reader. Signing goes from
 * SpendInputs through ToParsedTransaction to ForkIdSignatureHash, which builds the digest's
 * preimage, and TransactionId hashes raw bytes and reverses them for display.
 */
#include "transaction.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/hash.h"

namespace wallet {
namespace {

constexpr uint32_t kTxVersion = 1;
constexpr uint8_t kEstimatedUnlockingLength = 0x6b;  // a 107-byte P2PKH unlocking script
// The base sighash type sits in the low five bits, and 0x80 is the flag that commits to the signed
// input alone.
constexpr uint32_t kSighashNone = 2, kSighashSingle = 3, kSighashAnyoneCanPay = 0x80;

// Smallest possible input: 32 + 4 + 1 + 4 bytes; output: 8 + 1.
constexpr size_t kMinInputSize = 41, kMinOutputSize = 9;

// Writes the low byte first and drops anything above `bytes` bytes: 0x01020304 with 4 bytes gives
// 04 03 02 01.
void AppendLe(base::Bytes& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendBytes(base::Bytes& out, const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); }

// Every script is written with its CompactSize length in front.
void AppendScript(base::Bytes& out, const base::Bytes& script) {
    AppendCompactSize(out, script.size());
    AppendBytes(out, script.data(), script.size());
}

void AppendOutput(base::Bytes& out, const TxOutput& output) {
    AppendLe(out, static_cast<uint64_t>(output.amount), 8);
    AppendScript(out, output.script);
}

// Display-order hex txid to its internal byte order.
std::optional<base::Hash256> InternalTxid(const std::string& txid) {
    // Anything that does not decode to exactly 32 bytes gives nothing.
    const base::Bytes bytes = base::HexDecode(txid);
    if (bytes.size() != 32) return std::nullopt;
    base::Hash256 out{};
    // A display txid ending in byte 01 begins with 01 in internal order.
    std::reverse_copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

base::Hash256 Sha256dOf(const base::Bytes& bytes) { return base::Sha256d(bytes.data(), bytes.size()); }

// Reads the wire form front to back; every read checks the bytes left.
struct Reader {
    // Only a reference is held, so the bytes must outlive the Reader.
    const base::Bytes& raw;
    size_t pos = 0;

    size_t Left() const { return raw.size() - pos; }

    bool Le(uint64_t& value, int bytes) {
        // Checked before reading, so a short buffer fails without moving pos.
        if (Left() < static_cast<size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint64_t(raw[pos + i]) << (8 * i);
        pos += bytes;
        return true;
    }
    bool U32(uint32_t& value) {
        uint64_t v = 0;
        if (!Le(v, 4)) return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    // A count in its shortest form only: a longer form than needed would give
    // one transaction two encodings and two ids.
    bool CompactSize(uint64_t& value) {
        uint64_t first = 0;
        if (!Le(first, 1)) return false;
        if (first < 0xfd) {
            value = first;
            return true;
        }
        // Prefix fd is followed by 2 bytes, fe by 4 and ff by 8.
        const int width = first == 0xfd ? 2 : first == 0xfe ? 4 : 8;
        if (!Le(value, width)) return false;
        // Each width must carry a value too large for the narrower form: fd 00fc (252) or fe
        // 0000ffff is rejected.
        const uint64_t floor = width == 2 ? 0xfd : width == 4 ? 0x10000 : 0x100000000;
        return value >= floor;
    }
    bool Take(base::Bytes& out, uint64_t size) {
        if (Left() < size) return false;
        out.assign(raw.begin() + pos, raw.begin() + pos + size);
        pos += size;
        return true;
    }
    bool Script(base::Bytes& out) {
        uint64_t size = 0;
        return CompactSize(size) && Take(out, size);
    }
};

}  // namespace

// For example, 300 (0x12c) is written as fd 2c 01, and 252 as the single byte fc.
void AppendCompactSize(base::Bytes& out, uint64_t value) {
    if (value < 0xfd) {
        out.push_back(static_cast<uint8_t>(value));
    } else if (value <= 0xffff) {
        out.push_back(0xfd);
        AppendLe(out, value, 2);
    } else if (value <= 0xffffffff) {
        out.push_back(0xfe);
        AppendLe(out, value, 4);
    } else {
        out.push_back(0xff);
        AppendLe(out, value, 8);
    }
}

size_t CompactSizeLength(uint64_t value) {
    // Follows AppendCompactSize's branches: 252 takes 1 byte, 253 takes 3, 65536 takes 5 and 2^32
    // takes 9.
    return value < 0xfd ? 1 : value <= 0xffff ? 3 : value <= 0xffffffff ? 5 : 9;
}

std::optional<ParsedTransaction> ParseTransaction(const base::Bytes& raw) {
    Reader r{raw};
    ParsedTransaction tx;
    uint64_t count = 0;
    if (!r.U32(tx.version) || !r.CompactSize(count)) return std::nullopt;
    // Bounding counts by the bytes left keeps a forged count from reserving memory.
    if (count > r.Left() / kMinInputSize) return std::nullopt;
    tx.inputs.resize(count);
    for (ParsedInput& in : tx.inputs) {
        if (r.Left() < 32) return std::nullopt;
        // The 32 bytes are kept as they stand, in internal order.
        std::copy_n(raw.begin() + r.pos, 32, in.prevTxid.begin());
        r.pos += 32;
        if (!r.U32(in.vout) || !r.Script(in.script) || !r.U32(in.sequence)) return std::nullopt;
    }
    // Outputs are bounded the same way, at 9 bytes each.
    if (!r.CompactSize(count) || count > r.Left() / kMinOutputSize) return std::nullopt;
    tx.outputs.resize(count);
    for (TxOutput& out : tx.outputs) {
        uint64_t amount = 0;
        if (!r.Le(amount, 8) || !r.Script(out.script)) return std::nullopt;
        out.amount = static_cast<int64_t>(amount);
    }
    // Bytes left after the lock time make the whole read fail.
    if (!r.U32(tx.lockTime) || r.Left() != 0) return std::nullopt;
    return tx;
}

std::string TransactionId(const base::Bytes& raw) {
    base::Hash256 id = Sha256dOf(raw);
    // Reversed because txids are shown in the opposite byte order to the hash.
    std::reverse(id.begin(), id.end());
    return base::HexEncode(id.data(), id.size());
}

base::Hash256 ForkIdSignatureHash(const ParsedTransaction& tx, size_t index, const base::Bytes& scriptCode,
                                  int64_t amount, uint32_t sighashType) {
    if (index >= tx.inputs.size()) return base::Hash256{};
    // For 0x41, the base type is 1 and the flag is clear, so all three hashes are computed.
    const uint32_t base = sighashType & 0x1f;
    const bool anyoneCanPay = sighashType & kSighashAnyoneCanPay;
    // Every base type other than NONE (2) and SINGLE (3), including 0, commits to all outputs.
    const bool allOutputs = base != kSighashNone && base != kSighashSingle;

    base::Hash256 hashPrevouts{}, hashSequence{}, hashOutputs{};
    // With the 0x80 flag, hashPrevouts stays all zero.
    if (!anyoneCanPay) {
        base::Bytes prevouts;
        for (const ParsedInput& in : tx.inputs) {
            AppendBytes(prevouts, in.prevTxid.data(), in.prevTxid.size());
            AppendLe(prevouts, in.vout, 4);
        }
        hashPrevouts = Sha256dOf(prevouts);
    }
    // hashSequence stays zero under NONE, SINGLE or the 0x80 flag.
    if (!anyoneCanPay && allOutputs) {
        base::Bytes sequences;
        for (const ParsedInput& in : tx.inputs) AppendLe(sequences, in.sequence, 4);
        hashSequence = Sha256dOf(sequences);
    }
    if (allOutputs) {
        base::Bytes outputs;
        for (const TxOutput& out : tx.outputs) AppendOutput(outputs, out);
        hashOutputs = Sha256dOf(outputs);
    } else if (base == kSighashSingle && index < tx.outputs.size()) {
        base::Bytes output;
        AppendOutput(output, tx.outputs[index]);
        hashOutputs = Sha256dOf(output);
    }

    const ParsedInput& in = tx.inputs[index];
    base::Bytes preimage;
    // Reserves version, two hashes, the 36-byte outpoint, up to 9 bytes of length, the script,
    // amount, sequence, output hash, lock time and type.
    preimage.reserve(4 + 32 + 32 + 36 + 9 + scriptCode.size() + 8 + 4 + 32 + 4 + 4);
    AppendLe(preimage, tx.version, 4);
    AppendBytes(preimage, hashPrevouts.data(), hashPrevouts.size());
    AppendBytes(preimage, hashSequence.data(), hashSequence.size());
    AppendBytes(preimage, in.prevTxid.data(), in.prevTxid.size());
    AppendLe(preimage, in.vout, 4);
    // Input scripts are never part of the preimage, so signing one input does not change the
    // digest of another.
    AppendScript(preimage, scriptCode);
    // The value of the coin being spent is committed, so a wrong value gives a signature the
    // network rejects.
    AppendLe(preimage, static_cast<uint64_t>(amount), 8);
    AppendLe(preimage, in.sequence, 4);
    AppendBytes(preimage, hashOutputs.data(), hashOutputs.size());
    AppendLe(preimage, tx.lockTime, 4);
    // All 32 bits of the type are written, not just its low byte.
    AppendLe(preimage, sighashType, 4);
    return Sha256dOf(preimage);
}

base::Bytes SerializeTransaction(const std::vector<SpendInput>& inputs, const std::vector<TxOutput>& outputs,
                                 bool estimate) {
    base::Bytes out;
    AppendLe(out, kTxVersion, 4);
    AppendCompactSize(out, inputs.size());
    for (const SpendInput& in : inputs) {
        const std::optional<base::Hash256> txid = InternalTxid(in.txid);
        // One bad txid empties the whole result, and callers take empty bytes as failure.
        if (!txid) return {};
        AppendBytes(out, txid->data(), txid->size());
        AppendLe(out, in.vout, 4);
        if (estimate)
            out.push_back(kEstimatedUnlockingLength);
        else
            AppendScript(out, in.unlockingScript);
        AppendLe(out, kFinalSequence, 4);
    }
    AppendCompactSize(out, outputs.size());
    for (const TxOutput& o : outputs) AppendOutput(out, o);
    // A lock time of 0.
    AppendLe(out, 0, 4);
    return out;
}

// Version, sequences and lock time are written as parsed; since ParseTransaction accepts only the
// shortest CompactSize forms, parsing and writing back give the same bytes.
base::Bytes SerializeTransaction(const ParsedTransaction& tx) {
    base::Bytes out;
    AppendLe(out, tx.version, 4);
    AppendCompactSize(out, tx.inputs.size());
    for (const ParsedInput& in : tx.inputs) {
        AppendBytes(out, in.prevTxid.data(), in.prevTxid.size());
        AppendLe(out, in.vout, 4);
        AppendScript(out, in.script);
        AppendLe(out, in.sequence, 4);
    }
    AppendCompactSize(out, tx.outputs.size());
    for (const TxOutput& o : tx.outputs) AppendOutput(out, o);
    AppendLe(out, tx.lockTime, 4);
    return out;
}

std::optional<ParsedTransaction> ToParsedTransaction(const std::vector<SpendInput>& inputs,
                                                     const std::vector<TxOutput>& outputs) {
    ParsedTransaction tx;
    tx.version = kTxVersion;
    tx.inputs.reserve(inputs.size());
    for (const SpendInput& in : inputs) {
        const std::optional<base::Hash256> txid = InternalTxid(in.txid);
        if (!txid) return std::nullopt;
        // Unlocking scripts are carried over but are not read by ForkIdSignatureHash.
        tx.inputs.push_back({*txid, in.vout, in.unlockingScript, kFinalSequence});
    }
    tx.outputs = outputs;
    return tx;
}

}  // namespace wallet
