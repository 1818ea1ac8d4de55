// Shape rules and the minimum fee of the devnet's ledger; the rules that
// need the ledger's coins are covered through its HTTP interface.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/result.h"
#include "devnet/validation.h"

namespace {

// The smallest transaction CheckShape accepts: one input spending output 1 of a hashed txid, and
// one output of 1000 with the one-byte script 0x6a; each case changes exactly one thing from here.
wallet::ParsedTransaction OneInOneOut() {
    wallet::ParsedTransaction tx;
    tx.version = 1;
    wallet::ParsedInput input;
    input.prevTxid = base::Sha256("a funding transaction");
    input.vout = 1;
    tx.inputs.push_back(input);
    tx.outputs.push_back({1000, base::Bytes{0x6a}});
    return tx;
}

TEST(DevnetValidation, ShapeRules) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(wallet::ParsedTransaction&);
        const char* reason;
    };
    // A zero txid alone is accepted ("zero txid with a real index"); only together with index
    // 0xffffffff does it form the null prevout that is refused.
    const Case cases[] = {
        {"sound", [](wallet::ParsedTransaction&) {}, ""},
        {"no input", [](wallet::ParsedTransaction& tx) { tx.inputs.clear(); }, "bad-txns-vin-empty"},
        {"no output", [](wallet::ParsedTransaction& tx) { tx.outputs.clear(); }, "bad-txns-vout-empty"},
        {"minted input",
         [](wallet::ParsedTransaction& tx) {
             tx.inputs[0].prevTxid = {};
             tx.inputs[0].vout = 0xffffffffu;
         },
         "bad-txns-prevout-null"},
        {"zero txid with a real index", [](wallet::ParsedTransaction& tx) { tx.inputs[0].prevTxid = {}; }, ""},
        {"same coin twice", [](wallet::ParsedTransaction& tx) { tx.inputs.push_back(tx.inputs[0]); },
         "bad-txns-inputs-duplicate"},
        {"negative amount", [](wallet::ParsedTransaction& tx) { tx.outputs[0].amount = -1; }, "bad-txns-vout-negative"},
        {"amount above all coins", [](wallet::ParsedTransaction& tx) { tx.outputs[0].amount = devnet::kMaxMoney + 1; },
         "bad-txns-vout-toolarge"},
        {"total above all coins",
         [](wallet::ParsedTransaction& tx) {
             // kMaxMoney passes the per-output limit, so only the sum (kMaxMoney + 1) can trip the
             // total check, giving txouttotal-toolarge rather than vout-toolarge.
             tx.outputs[0].amount = devnet::kMaxMoney;
             tx.outputs.push_back({1, {}});
         },
         "bad-txns-txouttotal-toolarge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wallet::ParsedTransaction tx = OneInOneOut();
        c.change(tx);
        const base::Result<void> shape = devnet::CheckShape(tx);
        // An empty reason means the shape must pass, and the next line then requires a passing
        // Result to carry an empty message.
        EXPECT_EQ(shape.ok(), c.reason[0] == '\0');
        EXPECT_EQ(shape.message(), c.reason);
        if (!shape) {
            // Every shape failure is a refusal of the transaction, not an error of the ledger
            // itself.
            EXPECT_EQ(shape.kind(), base::ErrorKind::Refused);
        }
    }
}

TEST(DevnetValidation, MinimumFeeRoundsUp) {
    // The rate is per 1000 bytes, rounded up: 226 × 50 = 11300, 11.3 → 12; 1001 × 1 = 1001, 1.001
    // → 2; a rate of 0 always gives 0.
    EXPECT_EQ(devnet::MinimumFee(226, 50), 12);
    EXPECT_EQ(devnet::MinimumFee(1000, 50), 50);
    EXPECT_EQ(devnet::MinimumFee(1001, 1), 2);
    EXPECT_EQ(devnet::MinimumFee(5000, 0), 0);
}

TEST(DevnetValidation, OnlyP2pkhCoinsCanBeSpent) {
    const wallet::ParsedTransaction tx = OneInOneOut();
    // The coin's script is the single byte 0x51, which is not P2PKH, so the input is refused
    // whatever unlocking data it holds.
    const base::Result<void> unlock = devnet::CheckInputUnlock(tx, 0, {1000, base::Bytes{0x51}});
    ASSERT_FALSE(unlock.ok());
    EXPECT_EQ(unlock.kind(), base::ErrorKind::Refused);
    // rfind with position 0 is a starts-with test: the reason comes first, and details may follow
    // it.
    EXPECT_EQ(unlock.message().rfind("bad-txns-nonstandard-inputs", 0), 0u) << unlock.message();
}

}  // namespace
