/*
 * Wraps the one SQLite connection. OpenStore creates the Store and switches it to WAL. Query
 * borrows a statement that is prepared once per SQL text and cached in the Store until the Store's
 * destructor finalizes it. WriteTransaction brackets a group of queries in BEGIN IMMEDIATE and
 * COMMIT or ROLLBACK. Neither class locks store.mutex itself, so callers hold it around every use.
 * A Query whose statement failed to prepare turns every bind and step into a no-op that reports
 * failure.
 */
#include "devnet/store.h"

#include "base/bytes.h"

namespace devnet {

Store::~Store() {
    // Statements are finalized first, since sqlite3_close_v2 leaves a connection with unfinalized
    // statements open until they are gone.
    for (auto& entry : statements) sqlite3_finalize(entry.second);
    if (db) sqlite3_close_v2(db);
}

base::Result<std::unique_ptr<Store>> OpenStore(const std::string& path) {
    auto store = std::make_unique<Store>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A failed open can still hand back a handle; its message is reported, and the Store's
    // destructor closes it when `store` goes out of scope.
    if (sqlite3_open_v2(path.c_str(), &store->db, flags, nullptr) != SQLITE_OK) {
        return base::Fail(base::ErrorKind::Unavailable,
                          "cannot open " + path + ": " + (store->db ? sqlite3_errmsg(store->db) : "out of memory"));
    }
    sqlite3_extended_result_codes(store->db, 1);
    // WAL keeps readers of a half-written block out of trouble and makes a
    // commit cheap; NORMAL still survives a crash of this process intact.
    if (base::Result<void> setUp =
            ExecSql(*store,
                    "PRAGMA journal_mode=WAL;"
                    "PRAGMA synchronous=NORMAL;"
                    "PRAGMA busy_timeout=5000;"
                    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
        !setUp) {
        return setUp.error();
    }
    // Asking for WAL does not guarantee it (an in-memory database keeps its own mode), so the mode
    // actually in force is read back and checked.
    Query mode(*store, "PRAGMA journal_mode");
    if (!mode.Step() || mode.Text(0) != "wal") {
        return base::Fail(base::ErrorKind::Unavailable, "cannot switch " + path + " to WAL mode");
    }
    return store;
}

base::Result<void> ExecSql(Store& store, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(store.db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    base::Error error = base::Fail(base::ErrorKind::Failed, message ? message : "database error");
    sqlite3_free(message);
    return error;
}

Query::Query(Store& store, const char* sql) {
    // The cache is keyed by SQL text, so at most one Query for a given text may be live at a time:
    // both would share one statement and its bindings.
    auto found = store.statements.find(sql);
    if (found != store.statements.end()) {
        stmt_ = found->second;
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    // On a prepare failure nothing is cached and stmt_ stays null, so ok() is false and the next
    // Query with this text tries to prepare again.
    if (sqlite3_prepare_v3(store.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) return;
    store.statements.emplace(sql, stmt);
    stmt_ = stmt;
}

Query::~Query() {
    if (!stmt_) return;
    // The reset returns the shared statement to its start, so the next Query with the same text
    // begins fresh.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Query& Query::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Query& Query::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::Bind(int index, const uint8_t* data, size_t size) {
    // A zero-length blob must stay a blob, not NULL.
    static const uint8_t kEmpty = 0;
    if (stmt_) sqlite3_bind_blob(stmt_, index, size ? data : &kEmpty, static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}

Query& Query::BindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Query::Step() {
    if (!stmt_) return false;
    lastResult_ = sqlite3_step(stmt_);
    return lastResult_ == SQLITE_ROW;
}

bool Query::Run() {
    if (!stmt_) return false;
    // Any rows are stepped past and dropped. Only SQLITE_DONE counts as success, so a constraint
    // or busy error gives false.
    while ((lastResult_ = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    return lastResult_ == SQLITE_DONE;
}

int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Query::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Query::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // A NULL column reads as an empty string. The byte count keeps any embedded zero bytes.
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : "";
}

base::Bytes Query::Blob(int column) const {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // NULL and zero-length blobs both read as empty bytes.
    return data ? base::Bytes(data, data + size) : base::Bytes{};
}

// IMMEDIATE takes the write lock at once, so a busy database fails here, after busy_timeout,
// rather than at the first write.
WriteTransaction::WriteTransaction(Store& store) : store_(store) { began_ = ExecSql(store_, "BEGIN IMMEDIATE").ok(); }

WriteTransaction::~WriteTransaction() {
    // A destructor has no one to tell of a failed rollback.
    if (began_ && !done_) (void)ExecSql(store_, "ROLLBACK");
}

bool WriteTransaction::Commit() {
    if (!began_ || done_) return false;
    // A failed COMMIT leaves done_ false, so the destructor still rolls back.
    done_ = ExecSql(store_, "COMMIT").ok();
    return done_;
}

std::optional<std::string> ReadMeta(Store& store, std::string_view key) {
    Query query(store, "SELECT value FROM meta WHERE key = ?1");
    query.Bind(1, key);
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

bool WriteMeta(Store& store, std::string_view key, std::string_view value) {
    // An upsert: a new key is inserted, and an existing key gets the new value.
    Query query(store, "INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    return query.Bind(1, key).Bind(2, value).Run();
}

}  // namespace devnet
