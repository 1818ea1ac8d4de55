/*
 * Keeps the devnet chain in SQLite tables: blocks, transactions, their outputs, spends that link
 * an input to the output it consumes, and a mempool of unconfirmed rows. SubmitTransaction checks
 * a raw transaction against what is stored and writes it unconfirmed; MintCoins writes faucet
 * payments with no inputs to check; MineBlock confirms every mempool transaction in one new block.
 * Each holds the store mutex and works inside one write transaction, so a failure at any step
 * returns before Commit. CreateLedgerTables must run first, because MineBlock needs the genesis
 * block it writes.
 */
#include "devnet/ledger.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "base/bytes.h"
#include "base/hash.h"
#include "base/script_push.h"
#include "devnet/script_kind.h"
#include "devnet/validation.h"
#include "wallet/script.h"
#include "wallet/transaction.h"

namespace devnet {
namespace {

// Pushed into every faucet input beside the counter.
constexpr char kFaucetTag[] = "orbweave devnet faucet";

// What the ledger knows of the output an input names.
struct PrevState {
    bool found = false;
    // Row id of the transaction that created the output, written as prev_tx when the spend is
    // recorded.
    int64_t txRow = 0;
    SpentOutput output;
    // Zero for data outputs, which exist but can never be spent.
    bool spendable = false;
    bool spent = false;
    // Whether the spender is confirmed; this tells a mempool conflict apart from a spend already
    // in a block.
    bool spentInBlock = false;
    std::string spender;  // display txid of the spending transaction
};

std::string Outpoint(const wallet::ParsedInput& input) {
    return TxidText(input.prevTxid) + ":" + std::to_string(input.vout);
}

// One query fetches the output and, through two left joins, whoever spends it. A txid that is
// unknown or has no output at that index gives no row, and found stays false.
PrevState LookUpPrevout(Store& store, const wallet::ParsedInput& input) {
    Query query(store,
                "SELECT o.tx, o.value, o.script, o.spendable, st.txid, st.height IS NOT NULL "
                "FROM transactions t JOIN outputs o ON o.tx = t.id AND o.n = ?2 "
                "LEFT JOIN spends s ON s.prev_tx = o.tx AND s.prev_n = o.n "
                "LEFT JOIN transactions st ON st.id = s.tx "
                "WHERE t.txid = ?1");
    query.Bind(1, input.prevTxid.data(), input.prevTxid.size()).Bind(2, static_cast<int64_t>(input.vout));
    PrevState state;
    if (!query.Step()) return state;
    state.found = true;
    state.txRow = query.Int(0);
    state.output.value = query.Int(1);
    state.output.script = query.Blob(2);
    state.spendable = query.Int(3) != 0;
    if (!query.IsNull(4)) {
        state.spent = true;
        base::Hash256 spender{};
        const base::Bytes bytes = query.Blob(4);
        // A spender id of the wrong size leaves the hash as initialised rather than copying past
        // the array.
        if (bytes.size() == spender.size()) std::copy(bytes.begin(), bytes.end(), spender.begin());
        state.spender = TxidText(spender);
        state.spentInBlock = query.Int(5) != 0;
    }
    return state;
}

// Covers mempool and confirmed transactions alike, since both live in the transactions table.
bool IsKnown(Store& store, const base::Hash256& txid) {
    Query query(store, "SELECT 1 FROM transactions WHERE txid = ?1");
    query.Bind(1, txid.data(), txid.size());
    return query.Step();
}

// Writes the transaction, its outputs and the mempool entry; returns its row.
std::optional<int64_t> InsertTransaction(Store& store, const base::Hash256& txid, const base::Bytes& raw,
                                         const wallet::ParsedTransaction& tx, int64_t fee, bool minted) {
    // A NULL height marks the transaction unconfirmed until MineBlock sets it; seen is the current
    // Unix time.
    Query insert(store,
                 "INSERT INTO transactions(txid, raw, height, seen, fee, minted) VALUES(?1, ?2, NULL, ?3, ?4, ?5)");
    insert.Bind(1, txid.data(), txid.size())
        .BindBytes(2, raw)
        .Bind(3, static_cast<int64_t>(std::time(nullptr)))
        .Bind(4, fee)
        .Bind(5, minted ? 1 : 0);
    if (!insert.Run()) return std::nullopt;
    // Read right after the insert while the caller holds the store mutex, so no other insert can
    // come between.
    const int64_t row = sqlite3_last_insert_rowid(store.db);

    for (size_t n = 0; n < tx.outputs.size(); ++n) {
        const wallet::TxOutput& output = tx.outputs[n];
        // Only pay-to-public-key-hash outputs get an owner and so can be found by address; other
        // outputs store NULL and stay out of the partial owner index.
        const std::optional<base::Hash160> owner = wallet::P2pkhHash(output.script);
        Query add(store, "INSERT INTO outputs(tx, n, value, script, owner, spendable) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        add.Bind(1, row).Bind(2, static_cast<int64_t>(n)).Bind(3, output.amount).BindBytes(4, output.script);
        if (owner) {
            add.Bind(5, owner->data(), owner->size());
        } else {
            add.BindNull(5);
        }
        // Data outputs are stored but marked unspendable, which SubmitTransaction later reports as
        // a missing input.
        add.Bind(6, IsDataScript(output.script) ? 0 : 1);
        if (!add.Run()) return std::nullopt;
    }
    Query pool(store, "INSERT INTO mempool(tx) VALUES(?1)");
    if (!pool.Bind(1, row).Run()) return std::nullopt;
    return row;
}

// prevs[i] must belong to tx.inputs[i]; each row links input i of the new transaction to the
// output it consumes.
bool InsertSpends(Store& store, int64_t row, const std::vector<PrevState>& prevs, const wallet::ParsedTransaction& tx) {
    for (size_t i = 0; i < prevs.size(); ++i) {
        Query spend(store, "INSERT INTO spends(prev_tx, prev_n, tx, input) VALUES(?1, ?2, ?3, ?4)");
        spend.Bind(1, prevs[i].txRow)
            .Bind(2, static_cast<int64_t>(tx.inputs[i].vout))
            .Bind(3, row)
            .Bind(4, static_cast<int64_t>(i));
        // Fails when the output already has a spends row, since (prev_tx, prev_n) is the key.
        if (!spend.Run()) return false;
    }
    return true;
}

SubmitResult Refuse(Verdict verdict, const std::string& txid, std::string reason) {
    return {verdict, txid, std::move(reason)};
}

}  // namespace

base::Result<void> CreateLedgerTables(Store& store) {
    std::lock_guard lock(store.mutex);
    // spends has one row per spent output: the primary key itself makes a
    // double spend impossible to write, whatever the checks above it did.
    if (base::Result<void> tables =
            ExecSql(store,
                    "CREATE TABLE IF NOT EXISTS blocks("
                    "  height INTEGER PRIMARY KEY, hash BLOB NOT NULL UNIQUE, prev BLOB NOT NULL,"
                    "  time INTEGER NOT NULL, tx_count INTEGER NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS transactions("
                    "  id INTEGER PRIMARY KEY, txid BLOB NOT NULL UNIQUE, raw BLOB NOT NULL,"
                    "  height INTEGER, seen INTEGER NOT NULL, fee INTEGER NOT NULL, minted INTEGER NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS outputs("
                    "  tx INTEGER NOT NULL, n INTEGER NOT NULL, value INTEGER NOT NULL, script BLOB NOT NULL,"
                    "  owner BLOB, spendable INTEGER NOT NULL, PRIMARY KEY(tx, n)) WITHOUT ROWID;"
                    "CREATE INDEX IF NOT EXISTS outputs_owner ON outputs(owner) WHERE owner IS NOT NULL;"
                    "CREATE TABLE IF NOT EXISTS spends("
                    "  prev_tx INTEGER NOT NULL, prev_n INTEGER NOT NULL, tx INTEGER NOT NULL, input INTEGER NOT NULL,"
                    "  PRIMARY KEY(prev_tx, prev_n)) WITHOUT ROWID;"
                    "CREATE INDEX IF NOT EXISTS spends_tx ON spends(tx);"
                    "CREATE TABLE IF NOT EXISTS mempool(tx INTEGER PRIMARY KEY);");
        !tables) {
        return tables;
    }
    Query any(store, "SELECT 1 FROM blocks LIMIT 1");
    // The tables already hold a chain, so running again adds no second genesis block.
    if (any.Step()) return {};
    static constexpr char kGenesis[] = "orbweave devnet genesis";
    // The genesis hash depends only on this fixed text, so every fresh devnet starts from the same
    // tip hash; its time is the moment of creation.
    const base::Hash256 hash = base::Sha256d(reinterpret_cast<const uint8_t*>(kGenesis), sizeof kGenesis - 1);
    const base::Hash256 none{};
    Query genesis(store, "INSERT INTO blocks(height, hash, prev, time, tx_count) VALUES(0, ?1, ?2, ?3, 0)");
    genesis.Bind(1, hash.data(), hash.size())
        .Bind(2, none.data(), none.size())
        .Bind(3, static_cast<int64_t>(std::time(nullptr)));
    if (!genesis.Run()) {
        return base::Fail(base::ErrorKind::Failed,
                          std::string("cannot write the genesis block: ") + sqlite3_errmsg(store.db));
    }
    return {};
}

SubmitResult SubmitTransaction(Store& store, const base::Bytes& raw, int64_t feePerKb) {
    const std::optional<wallet::ParsedTransaction> tx = wallet::ParseTransaction(raw);
    // Nothing decodes, so there is no txid to report.
    if (!tx) return Refuse(Verdict::Malformed, "", "TX decode failed");
    const std::string txidText = wallet::TransactionId(raw);
    const base::Hash256 txid = base::Sha256d(raw.data(), raw.size());
    if (base::Result<void> shape = CheckShape(*tx); !shape) {
        return Refuse(Verdict::Rejected, txidText, shape.message());
    }

    // Parsing and shape checks run before the lock, since they read only the bytes; every store
    // lookup after this point sees one consistent state.
    std::lock_guard lock(store.mutex);
    WriteTransaction write(store);
    if (!write.began()) return Refuse(Verdict::StoreFailure, txidText, "ledger unavailable");
    // A txid already in a block or the mempool is refused before any input is read.
    if (IsKnown(store, txid)) return Refuse(Verdict::AlreadyKnown, txidText, "txn-already-known");

    std::vector<PrevState> prevs;
    prevs.reserve(tx->inputs.size());
    for (const wallet::ParsedInput& input : tx->inputs) prevs.push_back(LookUpPrevout(store, input));
    // A conflict with the mempool is reported before a missing input: the
    // wallet treats the two differently, and a conflict is the more precise.
    for (size_t i = 0; i < prevs.size(); ++i) {
        // Example: if input 0 names an output that another unconfirmed transaction spends, the
        // reply names that spender's txid.
        if (prevs[i].spent && !prevs[i].spentInBlock) {
            return Refuse(Verdict::Conflict, txidText,
                          "txn-mempool-conflict (input " + std::to_string(i) + " spends " + Outpoint(tx->inputs[i]) +
                              ", already spent by " + prevs[i].spender + ")");
        }
    }
    for (size_t i = 0; i < prevs.size(); ++i) {
        // Reached only by outputs that do not exist, data outputs, or outputs already spent in a
        // block.
        if (!prevs[i].found || !prevs[i].spendable || prevs[i].spent) {
            return Refuse(Verdict::MissingInputs, txidText,
                          "Missing inputs (input " + std::to_string(i) + ": " + Outpoint(tx->inputs[i]) +
                              " is unknown or spent)");
        }
    }

    int64_t in = 0;
    for (size_t i = 0; i < prevs.size(); ++i) {
        // Each input's unlocking script is checked against the output script and value fetched
        // above.
        if (base::Result<void> unlock = CheckInputUnlock(*tx, i, prevs[i].output); !unlock) {
            return Refuse(Verdict::Rejected, txidText, unlock.message());
        }
        in += prevs[i].output.value;
    }
    int64_t out = 0;
    for (const wallet::TxOutput& output : tx->outputs) out += output.amount;
    if (out > in) {
        return Refuse(
            Verdict::Rejected, txidText,
            "bad-txns-in-belowout (outputs " + std::to_string(out) + " exceed inputs " + std::to_string(in) + ")");
    }
    const int64_t fee = in - out;
    // Example: inputs of 10000 and outputs of 9800 give a fee of 200, which is refused if
    // MinimumFee asks for more at this size and rate.
    const int64_t required = MinimumFee(raw.size(), feePerKb);
    if (fee < required) {
        return Refuse(Verdict::Rejected, txidText,
                      "mempool min fee not met (" + std::to_string(fee) + " < " + std::to_string(required) + ")");
    }

    // Written as not minted, with the computed fee; any failing step, including the commit,
    // answers StoreFailure.
    const std::optional<int64_t> row = InsertTransaction(store, txid, raw, *tx, fee, false);
    if (!row || !InsertSpends(store, *row, prevs, *tx) || !write.Commit()) {
        return Refuse(Verdict::StoreFailure, txidText, "ledger write failed");
    }
    return {Verdict::Accepted, txidText, ""};
}

base::Result<std::string> MintCoins(Store& store, const base::Hash160& owner, int64_t sats) {
    // kMaxMoney bounds a single payment; zero and negative amounts are refused.
    if (sats < 1 || sats > kMaxMoney) {
        return base::Fail(base::ErrorKind::Invalid, "sats must be between 1 and " + std::to_string(kMaxMoney));
    }
    std::lock_guard lock(store.mutex);
    WriteTransaction write(store);
    if (!write.began()) return base::Fail(base::ErrorKind::Unavailable, "ledger unavailable");
    // A counter in the minted input keeps every faucet payment's txid unique,
    // across restarts too.
    const std::optional<std::string> stored = ReadMeta(store, "faucet_count");
    // A missing counter starts at 1. Example: a stored "41" gives count 42, written into eight
    // bytes least significant first: 2a 00 00 00 00 00 00 00.
    const uint64_t count = (stored ? std::strtoull(stored->c_str(), nullptr, 10) : 0) + 1;
    base::Bytes counter(8);
    for (size_t i = 0; i < 8; ++i) counter[i] = static_cast<uint8_t>(count >> (8 * i));

    wallet::ParsedTransaction tx;
    tx.version = 1;
    wallet::ParsedInput input;
    // An all-ones vout follows the coinbase convention. No prevout is looked up and no spends row
    // is written, so this input is never checked.
    input.vout = 0xffffffffu;
    input.sequence = wallet::kFinalSequence;
    base::AppendPush(input.script, counter.data(), counter.size());
    base::AppendPush(input.script, reinterpret_cast<const uint8_t*>(kFaucetTag), sizeof kFaucetTag - 1);
    tx.inputs.push_back(input);
    tx.outputs.push_back({sats, wallet::P2pkhLockingScript(owner)});
    const base::Bytes raw = wallet::SerializeTransaction(tx);
    const base::Hash256 txid = base::Sha256d(raw.data(), raw.size());

    // The new count and the payment are written in the same write transaction, both ahead of its
    // single Commit.
    if (!WriteMeta(store, "faucet_count", std::to_string(count)) || !InsertTransaction(store, txid, raw, tx, 0, true) ||
        !write.Commit()) {
        return base::Fail(base::ErrorKind::Failed, "ledger write failed");
    }
    return TxidText(txid);
}

base::Result<MinedBlock> MineBlock(Store& store, int64_t unixTime) {
    std::lock_guard lock(store.mutex);
    WriteTransaction write(store);
    if (!write.began()) return base::Fail(base::ErrorKind::Unavailable, "ledger unavailable");
    MinedBlock block;
    base::Bytes prev;
    {
        Query tip(store, "SELECT height, hash FROM blocks ORDER BY height DESC LIMIT 1");
        // CreateLedgerTables writes height 0, so this fails only on a store where it never ran.
        if (!tip.Step()) return base::Fail(base::ErrorKind::Failed, "the chain has no genesis block");
        block.height = tip.Int(0) + 1;
        prev = tip.Blob(1);
    }
    // A block hash only has to be unique and stable: the previous hash, the
    // height, the time and the ids of what it holds.
    base::Bytes header = prev;
    // Height and time go into the header as eight little-endian bytes each; height 5, for example,
    // adds 05 followed by seven 00 bytes.
    for (int i = 0; i < 8; ++i) header.push_back(static_cast<uint8_t>(block.height >> (8 * i)));
    for (int i = 0; i < 8; ++i) header.push_back(static_cast<uint8_t>(unixTime >> (8 * i)));
    {
        // Ascending mempool row ids fix the order of txids, both in the header and in the reply.
        Query pool(store, "SELECT t.txid FROM mempool m JOIN transactions t ON t.id = m.tx ORDER BY m.tx");
        while (pool.Step()) {
            const base::Bytes txid = pool.Blob(0);
            header.insert(header.end(), txid.begin(), txid.end());
            base::Hash256 id{};
            if (txid.size() == id.size()) std::copy(txid.begin(), txid.end(), id.begin());
            block.txids.push_back(TxidText(id));
        }
    }
    // An empty mempool still yields a block, one that holds no transactions.
    const base::Hash256 hash = base::Sha256d(header.data(), header.size());
    block.hash = TxidText(hash);

    Query add(store, "INSERT INTO blocks(height, hash, prev, time, tx_count) VALUES(?1, ?2, ?3, ?4, ?5)");
    add.Bind(1, block.height)
        .Bind(2, hash.data(), hash.size())
        .BindBytes(3, prev)
        .Bind(4, unixTime)
        .Bind(5, static_cast<int64_t>(block.txids.size()));
    // Confirm and clear both act on the same mempool rows under one lock, so every transaction
    // listed above gets this height.
    Query confirm(store, "UPDATE transactions SET height = ?1 WHERE id IN (SELECT tx FROM mempool)");
    confirm.Bind(1, block.height);
    Query clear(store, "DELETE FROM mempool");
    if (!add.Run() || !confirm.Run() || !clear.Run() || !write.Commit()) {
        return base::Fail(base::ErrorKind::Failed, "ledger write failed");
    }
    return block;
}

std::optional<base::Hash256> ParseTxid(const std::string& text) {
    // Display txids are exactly 64 hex digits; HexDecode yields 32 bytes only when the text is
    // valid hex.
    if (text.size() != 64) return std::nullopt;
    base::Bytes bytes = base::HexDecode(text);
    if (bytes.size() != 32) return std::nullopt;
    base::Hash256 internal{};
    // Display order is the reverse of stored order: the text's first byte becomes the hash's last.
    std::reverse_copy(bytes.begin(), bytes.end(), internal.begin());
    return internal;
}

// Inverse of ParseTxid: ParseTxid(TxidText(h)) returns h.
std::string TxidText(const base::Hash256& internal) {
    base::Hash256 display{};
    std::reverse_copy(internal.begin(), internal.end(), display.begin());
    return base::HexEncode(display.data(), display.size());
}

}  // namespace devnet
