/*
 * Test helpers that talk to a devnet over HTTP: claiming an alias with a signed message, minting a
 * coin and splitting it into equal outputs, signing score records, and posting entry and record
 * transactions. SplitCoins produces the coins that PostEntry and PostRecord spend, and
 * SignedScoreRecord builds the kind of record PostRecord carries in its data output. Failures come
 * back as false, an empty vector or nullopt rather than as exceptions.
 */
#include "tests/integration/board_records.h"

#include "arcade/entry_check.h"
#include "base/bytes.h"
#include "base/hash.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "wallet/message_sign.h"
#include "wallet/script.h"
#include "wallet/transaction.h"

namespace devnet_test {

bool ClaimAlias(const Devnet& devnet, const TestKey& key, const std::string& alias) {
    // A fixed timestamp keeps the signed message, and so the signature's input, the same on every
    // run.
    const int64_t ts = 1000;
    const std::string message =
        "QX-PAYMAIL-CLAIM|" + alias + "|" + key.publicKey + "|" + key.address + "||" + std::to_string(ts);
    // The identity signature's form: r and s without the compact header.
    base::Bytes compact = wallet::Base64Decode(wallet::MessageSign(key.privateKey, message));
    // A compact signature is 65 bytes: a one-byte header followed by r and s of 32 bytes each. Any
    // other size fails the claim.
    if (compact.size() != 65) return false;
    compact.erase(compact.begin());
    const nlohmann::json body = {{"alias", alias},
                                 {"pubkey", key.publicKey},
                                 {"address", key.address},
                                 {"avatar", ""},
                                 {"ts", ts},
                                 {"sig", wallet::Base64Encode(compact)}};
    // Only HTTP 200 counts as a successful claim.
    return devnet.Post("/api/paymail/claim", body).status == 200;
}

std::vector<CoinRef> SplitCoins(const Devnet& devnet, const TestKey& funder, size_t count, int64_t each) {
    // 100000 sats above the outputs are minted but not paid out, leaving them to cover the fee: 3
    // coins of 5000 mint 115000.
    const int64_t total = static_cast<int64_t>(count) * each + 100000;
    const Reply minted = devnet.Post("/devnet/fund", nlohmann::json{{"address", funder.address}, {"sats", total}});
    const std::string mintTxid = minted.Json().value("txid", "");
    if (minted.status != 200 || mintTxid.empty()) return {};
    std::vector<wallet::TxOutput> outputs(count, PayTo(funder.address, each));
    // Spends output 0 of the mint transaction, taking it to hold the full `total`.
    const base::Bytes raw = SignedTransaction(funder, {{mintTxid, 0, total}}, outputs);
    if (raw.empty() || devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(raw)).status != 200) return {};
    const std::string txid = wallet::TransactionId(raw);
    std::vector<CoinRef> coins;
    // The coins are the split's outputs 0 to count-1, each worth `each`, in output order.
    for (size_t i = 0; i < count; ++i) coins.push_back({txid, static_cast<uint32_t>(i), each});
    return coins;
}

nlohmann::json SignedBy(const TestKey& writer, nlohmann::json record) {
    // The old signature is dropped and the pubkey set before signing, so the canonical message
    // covers the pubkey but never a stale sig.
    record.erase("sig");
    record["pubkey"] = writer.publicKey;
    record["sig"] = wallet::MessageSign(writer.privateKey, relay::CanonicalMessage(record));
    return record;
}

nlohmann::json SignedScoreRecord(const TestKey& writer, const std::string& alias, int64_t score, int64_t week,
                                 int64_t ts, const std::string& entry, const std::string& tapeHex) {
    nlohmann::json record = {{"protocol", "Orb-Relay"},
                             {"type", "arcade_score"},
                             {"location", "arcade"},
                             {"handle", alias},
                             {"actor", alias},
                             {"paymail", alias + "@" + config::GetConfig().paymailDomain},
                             {"game", "wyrmstrike"},
                             {"score", score},
                             {"week", week},
                             {"entry", entry},
                             {"pay_addr", writer.address},
                             {"tape", tapeHex},
                             {"tape_hash", base::HexEncode([&] {
                                  const base::Bytes tape = base::HexDecode(tapeHex);
                                  const base::Hash256 h = base::Sha256(tape.data(), tape.size());
                                  return base::Bytes(h.begin(), h.end());
                              }())},
                             {"ts", ts}};
    return SignedBy(writer, std::move(record));
}

std::optional<std::string> PostEntry(const Devnet& devnet, const TestKey& payer, const CoinRef& coin) {
    const config::Config& config = config::GetConfig();
    // An entry pays the fixed house and pot amounts from a single coin; its txid identifies the
    // entry.
    const std::vector<wallet::TxOutput> outputs = {PayTo(config.houseAddress, arcade::kEntryHouseSats),
                                                   PayTo(config.potAddress, arcade::kEntryPotSats)};
    const base::Bytes raw = SignedTransaction(payer, {coin}, outputs);
    if (raw.empty() || devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(raw)).status != 200) return std::nullopt;
    return wallet::TransactionId(raw);
}

std::optional<std::string> PostRecord(const Devnet& devnet, const TestKey& payer, const CoinRef& coin,
                                      const nlohmann::json& record) {
    const std::string text = relay::SerializeRecord(record);
    // A 1-sat payment to the oracle address, followed by a zero-value data output holding the
    // serialized record.
    const std::vector<wallet::TxOutput> outputs = {
        PayTo(config::GetConfig().oracleAddress, 1),
        {0, wallet::DataOutputScript(base::Bytes(text.begin(), text.end()))}};
    const base::Bytes raw = SignedTransaction(payer, {coin}, outputs);
    const Reply reply = devnet.Post("/v1/bsv/main/tx/raw", TxHexBody(raw));
    // Gives nullopt when signing produced no bytes or the broadcast reply isn't 200.
    if (raw.empty() || reply.status != 200) return std::nullopt;
    return wallet::TransactionId(raw);
}

}  // namespace devnet_test
