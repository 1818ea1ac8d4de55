// A paying game on a real devnet: a temporary data folder, a wallet made by
// the real satchel program, the game's binding, and helpers that fund, mine,
// set faults and read transactions back. Every payment a test makes is kept
// (with the transactions it spends) for the interop check of its scripts.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"
#include "tests/integration/devnet_harness.h"
#include "tests/integration/test_coins.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/pay.h"
#include "wallet/transaction.h"

namespace payments_test {

inline constexpr char kExplorer[] = "/v1/bsv/main";
// The fee of an entry paid from one coin (one input, three P2PKH outputs: 153
// bytes in the estimate form, at most 260 signed) at the devnet's published
// 50 sat/kB.
inline constexpr int64_t kEntryFee = 13;

class PaymentsTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs the satchel program with the test's data folder; its stdout.
    std::string Satchel(const std::vector<std::string>& args, const std::string& input = "", int* rc = nullptr);
    // A wallet restored by satchel from the published test mnemonic; its id.
    std::string CreateWallet();
    std::string ReceiveAddress();
    // The game's connect from a folder of its own (no satchel beside it).
    base::Result<void> Connect();

    std::string Fund(const std::string& address, int64_t sats);
    void Mine();
    void Fault(const nlohmann::json& fault);
    nlohmann::json Faults();
    wallet::ParsedTransaction Transaction(const std::string& txid);

    // The txid of a payment that went through (a test failure otherwise);
    // the transaction is kept for the interop check.
    std::string Paid(const wallet::PaymentResult& result);

    // A key of the test wallet, for spending its coins behind its back.
    devnet_test::TestKey WalletKey(uint32_t receiveIndex);

    testing_support::TempDataFolder temp;
    devnet_test::Devnet devnet;
};

// The txid of a spent coin as a parsed input names it (display order).
std::string PrevTxid(const wallet::ParsedInput& input);

// An entry payment as the game's Play button makes it.
wallet::PaymentResult Entry();

// The outpoint keys of a wallet's spent-set file, and whether `key` is one.
std::vector<std::string> SpentFile(const std::string& walletId);
bool Lists(const std::vector<std::string>& keys, const std::string& key);

}  // namespace payments_test
