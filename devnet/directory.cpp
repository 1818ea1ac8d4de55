/*
 * Keeps identities, aliases and content blobs in SQLite tables that CreateDirectoryTables creates,
 * and on every start also seeds the operator's alias and identity. Public functions take
 * store.mutex themselves. The helpers named Locked expect the lock already held, so RecordClaim
 * can combine lookups and its upsert inside one write transaction. RecordClaim chooses between
 * creating an alias and renewing it for the same key, or refuses it for another key, an older
 * timestamp or a full quota. Content is stored under an id built from the SHA-256 of its body.
 */
#include "devnet/directory.h"

#include "base/bytes.h"
#include "base/hash.h"

namespace devnet {
namespace {

// The column order follows kSelectAlias and matches the order of AliasRecord's fields.
AliasRecord ReadAliasRow(const Query& query) {
    return {query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5), query.Int(6)};
}

constexpr char kSelectAlias[] =
    "SELECT alias, pubkey, address, avatar, ord_address, ord, ts FROM aliases WHERE alias = ?1";

std::optional<AliasRecord> FindAliasLocked(Store& store, const std::string& alias) {
    Query query(store, kSelectAlias);
    query.Bind(1, alias);
    if (!query.Step()) return std::nullopt;
    return ReadAliasRow(query);
}

// A key with no row reads as not frozen, with an empty note and role. AliasQuota then gives it the
// default quota of 10.
IdentityRecord ReadIdentityLocked(Store& store, const std::string& pubkey) {
    IdentityRecord identity{pubkey, false, "", ""};
    Query query(store, "SELECT frozen, note, role FROM identities WHERE pubkey = ?1");
    query.Bind(1, pubkey);
    if (query.Step()) {
        identity.frozen = query.Int(0) != 0;
        identity.note = query.Text(1);
        identity.role = query.Text(2);
    }
    return identity;
}

// Requiring exactly one changed row makes an unknown alias return false.
bool UpdateProfile(Store& store, const char* sql, const std::string& alias, const std::string& value) {
    std::lock_guard lock(store.mutex);
    Query query(store, sql);
    return query.Bind(1, value).Bind(2, alias).Run() && sqlite3_changes(store.db) == 1;
}

}  // namespace

base::Result<void> CreateDirectoryTables(Store& store, const std::string& operatorAlias,
                                         const std::string& operatorKey) {
    std::lock_guard lock(store.mutex);
    if (base::Result<void> tables =
            ExecSql(store,
                    "CREATE TABLE IF NOT EXISTS identities("
                    "  pubkey TEXT PRIMARY KEY, frozen INTEGER NOT NULL, note TEXT NOT NULL, role TEXT NOT NULL);"
                    "CREATE TABLE IF NOT EXISTS aliases("
                    "  alias TEXT PRIMARY KEY, pubkey TEXT NOT NULL, address TEXT NOT NULL, avatar TEXT NOT NULL,"
                    "  ord_address TEXT NOT NULL, ord TEXT NOT NULL, ts INTEGER NOT NULL);"
                    "CREATE INDEX IF NOT EXISTS aliases_pubkey ON aliases(pubkey);"
                    "CREATE TABLE IF NOT EXISTS content(id TEXT PRIMARY KEY, type TEXT NOT NULL, body BLOB NOT NULL);");
        !tables) {
        return tables;
    }
    // Seeded on every start, so a changed handle is published too; an alias
    // or role already on record is left as it is.
    WriteTransaction write(store);
    const auto seedFailed = [&store] {
        return base::Fail(base::ErrorKind::Failed,
                          std::string("cannot seed the operator's identity: ") + sqlite3_errmsg(store.db));
    };
    {
        Query alias(store,
                    "INSERT OR IGNORE INTO aliases(alias, pubkey, address, avatar, ord_address, ord, ts) "
                    "VALUES(?1, ?2, '', '', '', '', 0)");
        Query identity(store,
                       "INSERT OR IGNORE INTO identities(pubkey, frozen, note, role) VALUES(?1, 0, '', 'operator')");
        // INSERT OR IGNORE leaves any existing alias or identity row unchanged, so a different
        // operator key does not take over an alias already held.
        if (!alias.Bind(1, operatorAlias).Bind(2, operatorKey).Run() || !identity.Bind(1, operatorKey).Run()) {
            return seedFailed();
        }
    }
    if (!write.Commit()) return seedFailed();
    return {};
}

std::optional<AliasRecord> FindAlias(Store& store, const std::string& alias) {
    std::lock_guard lock(store.mutex);
    return FindAliasLocked(store, alias);
}

std::vector<std::string> AliasesOf(Store& store, const std::string& pubkey) {
    std::lock_guard lock(store.mutex);
    Query query(store, "SELECT alias FROM aliases WHERE pubkey = ?1 ORDER BY alias");
    query.Bind(1, pubkey);
    std::vector<std::string> aliases;
    while (query.Step()) aliases.push_back(query.Text(0));
    return aliases;
}

IdentityRecord ReadIdentity(Store& store, const std::string& pubkey) {
    std::lock_guard lock(store.mutex);
    return ReadIdentityLocked(store, pubkey);
}

bool WriteIdentity(Store& store, const IdentityRecord& identity) {
    std::lock_guard lock(store.mutex);
    Query query(store,
                "INSERT INTO identities(pubkey, frozen, note, role) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(pubkey) DO UPDATE SET frozen = ?2, note = ?3, role = ?4");
    return query.Bind(1, identity.pubkey)
        .Bind(2, identity.frozen ? 1 : 0)
        .Bind(3, identity.note)
        .Bind(4, identity.role)
        .Run();
}

// -1 means no limit, and RecordClaim skips the count in that case.
int AliasQuota(const std::string& role) {
    if (role == "architect") return -1;
    if (role == "dev") return 20;
    return 10;
}

// Every lookup and the upsert run inside one write transaction under the lock.
ClaimOutcome RecordClaim(Store& store, const AliasRecord& claim) {
    std::lock_guard lock(store.mutex);
    WriteTransaction write(store);
    if (!write.began()) return ClaimOutcome::StoreFailure;
    ClaimOutcome outcome = ClaimOutcome::Created;
    std::string ord;
    if (const std::optional<AliasRecord> held = FindAliasLocked(store, claim.alias)) {
        // Another key holding the alias refuses the claim before anything is written.
        if (held->pubkey != claim.pubkey) return ClaimOutcome::Taken;
        // A replayed older claim must not roll the profile back.
        if (claim.ts < held->ts) return ClaimOutcome::Stale;
        outcome = ClaimOutcome::Renewed;
        // The upsert's update never touches ord, so a renewal keeps the current one. A new alias
        // starts with an empty ord.
        ord = held->ord;
    } else {
        const int quota = AliasQuota(ReadIdentityLocked(store, claim.pubkey).role);
        Query count(store, "SELECT COUNT(*) FROM aliases WHERE pubkey = ?1");
        count.Bind(1, claim.pubkey);
        // With the default quota of 10 and 10 aliases already held, the claim is refused. An
        // architect (-1) skips the check.
        if (quota >= 0 && count.Step() && count.Int(0) >= quota) return ClaimOutcome::QuotaReached;
    }
    {
        // On conflict only the address, avatar, ordAddress and ts change, so the owning pubkey
        // stays as it was.
        Query upsert(store,
                     "INSERT INTO aliases(alias, pubkey, address, avatar, ord_address, ord, ts) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(alias) DO UPDATE SET "
                     "address = ?3, avatar = ?4, ord_address = ?5, ts = ?7");
        upsert.Bind(1, claim.alias)
            .Bind(2, claim.pubkey)
            .Bind(3, claim.address)
            .Bind(4, claim.avatar)
            .Bind(5, claim.ordAddress)
            .Bind(6, ord)
            .Bind(7, claim.ts);
        if (!upsert.Run()) return ClaimOutcome::StoreFailure;
    }
    return write.Commit() ? outcome : ClaimOutcome::StoreFailure;
}

bool SetProfileAvatar(Store& store, const std::string& alias, const std::string& avatarUrl) {
    return UpdateProfile(store, "UPDATE aliases SET avatar = ?1 WHERE alias = ?2", alias, avatarUrl);
}

bool SetProfileOrd(Store& store, const std::string& alias, const std::string& ord) {
    return UpdateProfile(store, "UPDATE aliases SET ord = ?1 WHERE alias = ?2", alias, ord);
}

// The id is the body's hex digest plus "_0". Storing the same body again reuses the row and only
// replaces its type with the latest one.
std::optional<std::string> PutContent(Store& store, const std::string& type, const base::Bytes& body) {
    const base::Hash256 digest = base::Sha256(body.data(), body.size());
    const std::string id = base::HexEncode(digest.data(), digest.size()) + "_0";
    std::lock_guard lock(store.mutex);
    Query query(store,
                "INSERT INTO content(id, type, body) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET type = ?2");
    if (!query.Bind(1, id).Bind(2, type).BindBytes(3, body).Run()) return std::nullopt;
    return id;
}

// The type and body are returned exactly as stored. An unknown id gives nothing.
std::optional<Content> GetContent(Store& store, const std::string& id) {
    std::lock_guard lock(store.mutex);
    Query query(store, "SELECT type, body FROM content WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return Content{query.Text(0), query.Blob(1)};
}

}  // namespace devnet
