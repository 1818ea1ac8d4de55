// The devnet's one SQLite database (WAL, one connection, one writer at a
// time): opening it, cached statements and all-or-nothing write transactions.
// The ledger and the platform directory keep their tables here.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"
#include "base/result.h"

namespace devnet {

struct Store {
    sqlite3* db = nullptr;
    // Every use of `db` holds this: the connection and its cached statements
    // are shared by all request threads.
    std::mutex mutex;
    std::unordered_map<std::string, sqlite3_stmt*> statements;

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();
};

// Opens (creating when needed) the database file at `path` in WAL mode.
// Unavailable when the file cannot be opened or switched to WAL.
base::Result<std::unique_ptr<Store>> OpenStore(const std::string& path);

// Runs one or more statements without results (schema, pragmas); Failed
// with SQLite's message.
base::Result<void> ExecSql(Store& store, const char* sql);

// One use of a cached prepared statement; bindings are cleared and the
// statement reset when it goes out of scope. The caller holds store.mutex.
class Query {
public:
    Query(Store& store, const char* sql);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    bool ok() const { return stmt_ != nullptr; }
    Query& Bind(int index, int64_t value);
    Query& Bind(int index, std::string_view text);
    Query& Bind(int index, const uint8_t* data, size_t size);
    Query& BindBytes(int index, const base::Bytes& bytes) { return Bind(index, bytes.data(), bytes.size()); }
    Query& BindNull(int index);

    // True while a row is available.
    bool Step();
    // True when the statement ran to completion (for writes).
    bool Run();

    int64_t Int(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;
    base::Bytes Blob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int lastResult_ = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; ROLLBACK unless Commit() succeeded. The
// caller holds store.mutex for the whole lifetime.
class WriteTransaction {
public:
    explicit WriteTransaction(Store& store);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();

    bool began() const { return began_; }
    bool Commit();

private:
    Store& store_;
    bool began_ = false;
    bool done_ = false;
};

// A value of the meta table (key, value text).
std::optional<std::string> ReadMeta(Store& store, std::string_view key);
bool WriteMeta(Store& store, std::string_view key, std::string_view value);

}  // namespace devnet
