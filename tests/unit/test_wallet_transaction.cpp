// Wire form of transactions: reading raw bytes strictly, ids, the wallet's
// own serialisation with its estimate form, and the FORKID signature hash.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/transaction.h"

namespace wallet {
namespace {

// The first transaction of the chain: one coinbase input, one 65-byte-key output.
constexpr const char* kGenesisTx =
    "01000000010000000000000000000000000000000000000000000000000000000000000000ffffffff4d04ffff001d0104455468652054"
    "696d65732030332f4a616e2f32303039204368616e63656c6c6f72206f6e206272696e6b206f66207365636f6e64206261696c6f7574"
    "20666f722062616e6b73ffffffff0100f2052a01000000434104678afdb0fe5548271967f1a67130b7105cd6a828e03909a67962e0ea"
    "1f61deb649f6bc3f4cef38c4f35504e51ec112de5c384df7ba0b8d578a4c702b6bf11d5fac00000000";
// Expected TransactionId of kGenesisTx, in display order. The prevTxid bytes checked further down
// are this hex reversed.
constexpr const char* kGenesisTxid = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

// Builds a 25-byte pay-to-public-key-hash script: OP_DUP, OP_HASH160, a 20-byte push filled with
// one byte, OP_EQUALVERIFY, OP_CHECKSIG. With its 1-byte length and 8-byte amount, it makes the
// 34-byte output counted in the size tests.
base::Bytes P2pkh(uint8_t fill) {
    base::Bytes script = {0x76, 0xa9, 0x14};
    script.insert(script.end(), 20, fill);
    script.push_back(0x88);
    script.push_back(0xac);
    return script;
}

// Only txid and vout are set. The unlocking script stays empty, which is what the estimate form
// measures.
SpendInput Coin(const std::string& txid, uint32_t vout) {
    SpendInput in;
    in.txid = txid;
    in.vout = vout;
    return in;
}

// The coins as a list; a coin may carry a key, so each one is moved in.
template <class... C>
std::vector<SpendInput> Coins(C&&... coin) {
    std::vector<SpendInput> coins;
    (coins.push_back(std::move(coin)), ...);
    return coins;
}

TEST(ParseTransaction, ReadsTheGenesisCoinbase) {
    const base::Bytes raw = base::HexDecode(kGenesisTx);
    const auto tx = ParseTransaction(raw);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->version, 1u);
    ASSERT_EQ(tx->inputs.size(), 1u);
    EXPECT_EQ(tx->inputs[0].prevTxid, base::Hash256{});
    EXPECT_EQ(tx->inputs[0].vout, 0xffffffffu);
    // 0x4d is 77 bytes of coinbase script.
    EXPECT_EQ(tx->inputs[0].script.size(), 0x4du);
    EXPECT_EQ(tx->inputs[0].sequence, kFinalSequence);
    ASSERT_EQ(tx->outputs.size(), 1u);
    // 5000000000 units is 50 coins of 100,000,000 units each.
    EXPECT_EQ(tx->outputs[0].amount, 5000000000);
    // 0x43 is 67 bytes: a 1-byte push, the 65-byte key and one final opcode.
    EXPECT_EQ(tx->outputs[0].script.size(), 0x43u);
    EXPECT_EQ(tx->lockTime, 0u);
    EXPECT_EQ(TransactionId(raw), kGenesisTxid);
    // Serialising the parsed form gives back the exact input bytes, so parsing drops or rewrites
    // no field.
    EXPECT_EQ(SerializeTransaction(*tx), raw);
}

TEST(ParseTransaction, RejectsMalformedBytes) {
    const std::string genesis = kGenesisTx;
    // Version, no input, one output of 1 sat with an empty script, lock time.
    const std::string small =
        "01000000"
        "00"
        "01"
        "0100000000000000"
        "00"
        "00000000";
    // A transaction with zero inputs still parses. The 3-byte-count case below differs from this
    // one only in how its zero count is written.
    ASSERT_TRUE(ParseTransaction(base::HexDecode(small)));
    // A CompactSize of 253 or more must use the fd, fe or ff form. Counts 0 and 252 written with
    // fd are not the shortest form and must be refused, even where the rest of the bytes would
    // parse.
    const struct {
        std::string hex;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {genesis.substr(0, genesis.size() - 2), "lock time cut short"},
        {genesis + "00", "trailing byte"},
        {"01000000"
         "fd0000"
         "01"
         "0100000000000000"
         "00"
         "00000000",
         "count 0 in the 3-byte form"},
        {"01000000"
         "00"
         "fdfc00"
         "",
         "count 252 in the 3-byte form"},
        {"01000000"
         "00"
         "fe00000100",
         "count 65536 with no outputs behind it"},
        {"01000000"
         "ffffffffffffffffff",
         "count 2^64-1"},
        {"01000000"
         "00"
         "01"
         "0100000000000000"
         "05"
         "0000"
         "00000000",
         "script longer than the bytes left"},
        {"01000000"
         "00"
         "01"
         "0100000000000000"
         "fd0100"
         "00"
         "00000000",
         "script length 1 in the 3-byte form"},
    };
    // None of these byte strings may yield a transaction. In the short-script case, a length of 5
    // leaves one of the six trailing bytes for a 4-byte lock time.
    for (const auto& c : cases) EXPECT_FALSE(ParseTransaction(base::HexDecode(c.hex))) << c.why;
}

TEST(SerializeTransaction, WritesTheWalletFormAndItsEstimate) {
    // The estimate form writes each input as 41 bytes: 32 txid, 4 vout, a 1-byte empty script
    // length and 4 sequence.
    const std::vector<SpendInput> inputs = Coins(Coin(std::string(kGenesisTxid), 3));
    const std::vector<TxOutput> outputs = {{1234, P2pkh(0x11)}};
    // 4 + 1 + 41 + 1 + 34 + 4: the fee size of one coin paying one address.
    EXPECT_EQ(SerializeTransaction(inputs, outputs, true).size(), 85u);

    std::vector<SpendInput> signedInputs = Coins(Coin(std::string(kGenesisTxid), 3));
    signedInputs[0].unlockingScript = base::Bytes(107, 0xab);
    const base::Bytes full = SerializeTransaction(signedInputs, outputs);
    // The 107-byte unlocking script adds exactly 107 bytes. Since 107 is below 253, its length
    // still fits in the same single byte the estimate counted.
    EXPECT_EQ(full.size(), 85u + 107u);
    const auto back = ParseTransaction(full);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, 1u);
    EXPECT_EQ(back->inputs[0].vout, 3u);
    EXPECT_EQ(back->inputs[0].sequence, kFinalSequence);
    EXPECT_EQ(back->inputs[0].script, signedInputs[0].unlockingScript);
    // The txid hex ends in fdeda33b, so its bytes stored in reverse begin 3b a3 ed fd.
    EXPECT_EQ(base::HexEncode(back->inputs[0].prevTxid.data(), 32).substr(0, 8), "3ba3edfd");  // internal order
    EXPECT_EQ(back->outputs[0].amount, 1234);
    EXPECT_EQ(back->lockTime, 0u);

    // Upper-case txids are read as well; 253 inputs need the 3-byte count.
    std::string upper = kGenesisTxid;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    std::vector<SpendInput> many;
    for (int i = 0; i < 253; ++i) many.push_back(Coin(upper, 0));
    // 253 inputs need the 3-byte count fd fd 00. So 4 + 3 + 10373 + 1 + 34 + 4 gives 10419 bytes.
    EXPECT_EQ(SerializeTransaction(many, outputs, true).size(), 4u + 3 + 253 * 41 + 1 + 34 + 4);
}

TEST(SerializeTransaction, FailsOnATxidThatIsNot32Bytes) {
    const std::vector<TxOutput> outputs = {{1, P2pkh(0)}};
    // These are 62 and 66 hex digits, a non-hex 'g' and an empty string. All three builders refuse
    // them: the two serialisers return no bytes and ToParsedTransaction returns nothing.
    for (const std::string& txid : {std::string(kGenesisTxid).substr(1), std::string(kGenesisTxid) + "00",
                                    std::string(63, 'a') + "g", std::string()}) {
        EXPECT_TRUE(SerializeTransaction(Coins(Coin(txid, 0)), outputs).empty()) << txid;
        EXPECT_TRUE(SerializeTransaction(Coins(Coin(txid, 0)), outputs, true).empty()) << txid;
        EXPECT_FALSE(ToParsedTransaction(Coins(Coin(txid, 0)), outputs)) << txid;
    }
}

TEST(CompactSize, UsesTheShortestForm) {
    const struct {
        uint64_t value;
        const char* hex;
    } cases[] = {{0, "00"},
                 {252, "fc"},
                 {253, "fdfd00"},
                 {0xffff, "fdffff"},
                 {0x10000, "fe00000100"},
                 {0xffffffff, "feffffffff"},
                 {0x100000000, "ff0000000001000000"}};
    for (const auto& c : cases) {
        base::Bytes out;
        AppendCompactSize(out, c.value);
        EXPECT_EQ(base::HexEncode(out), c.hex);
        // CompactSizeLength must match the bytes actually written, so sizes can be computed
        // without writing.
        EXPECT_EQ(CompactSizeLength(c.value), out.size());
    }
}

// Digests from an independent implementation, over a transaction with a
// non-final sequence, version 2 and a lock time so that every field counts.
TEST(ForkIdSignatureHash, MatchesIndependentDigests) {
    // A missing data file fails the test instead of skipping it.
    std::ifstream file(WYRM_TEST_DATA "/forkid-sighash.json");
    ASSERT_TRUE(file) << "missing forkid-sighash.json";
    const nlohmann::json doc = nlohmann::json::parse(file);
    ParsedTransaction tx;
    tx.version = doc["version"];
    tx.lockTime = doc["lockTime"];
    for (const auto& in : doc["inputs"]) {
        ParsedInput p;
        const base::Bytes id = base::HexDecode(in["sourceTXID"].get<std::string>());
        // sourceTXID is given in display order; copying it reversed puts prevTxid into the
        // internal byte order.
        std::reverse_copy(id.begin(), id.end(), p.prevTxid.begin());
        p.vout = in["sourceOutputIndex"];
        p.sequence = in["sequence"];
        tx.inputs.push_back(p);
    }
    for (const auto& out : doc["outputs"])
        tx.outputs.push_back({out["amount"].get<int64_t>(), base::HexDecode(out["script"].get<std::string>())});
    const base::Bytes scriptCode = base::HexDecode(doc["scriptCode"].get<std::string>());
    // Exactly seven cases are required, so a truncated data file is caught.
    ASSERT_EQ(doc["cases"].size(), 7u);
    for (const auto& c : doc["cases"]) {
        const base::Hash256 digest = ForkIdSignatureHash(tx, c["index"], scriptCode, c["amount"], c["scope"]);
        EXPECT_EQ(base::HexEncode(digest.data(), digest.size()), c["digest"]) << "scope " << c["scope"];
    }
    // An index past the inputs returns a default-constructed digest rather than throwing.
    EXPECT_EQ(ForkIdSignatureHash(tx, 2, scriptCode, 1), base::Hash256{});  // no such input
}

TEST(ForkIdSignatureHash, CoversAmountAndOutputs) {
    const std::vector<SpendInput> inputs = Coins(Coin(kGenesisTxid, 0), Coin(std::string(64, '7'), 1));
    std::vector<TxOutput> outputs = {{500, P2pkh(1)}};
    const auto tx = ToParsedTransaction(inputs, outputs);
    ASSERT_TRUE(tx);
    // Each call below changes one input to the digest in turn (the amount, the input index, the
    // scriptCode, then an output amount). Each change must alter the result.
    const base::Hash256 base = ForkIdSignatureHash(*tx, 0, P2pkh(9), 1000);
    EXPECT_NE(ForkIdSignatureHash(*tx, 0, P2pkh(9), 1001), base);
    EXPECT_NE(ForkIdSignatureHash(*tx, 1, P2pkh(9), 1000), base);
    EXPECT_NE(ForkIdSignatureHash(*tx, 0, P2pkh(8), 1000), base);
    outputs[0].amount = 501;
    // The transaction is rebuilt so that the 501-unit output is in the parsed form being hashed.
    EXPECT_NE(ForkIdSignatureHash(*ToParsedTransaction(inputs, outputs), 0, P2pkh(9), 1000), base);
}

}  // namespace
}  // namespace wallet
