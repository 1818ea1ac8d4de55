// The platform's identity directory, kept in the store: paymail aliases and
// the identity keys that own them (from accepted claims), each identity's
// frozen state and host role, public profiles, and the content that
// profiles' inscription ids point to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "devnet/store.h"

namespace devnet {

// The operator's fixed devnet identity (its private key is SHA-256 of
// "orbweave devnet operator"); reports are encrypted to the operator's handle.
inline constexpr char kOperatorPublicKey[] = "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72";

// Creates the tables and records `operatorAlias` as owned by `operatorKey`
// with the role "operator", unless the alias or the key is already on record.
base::Result<void> CreateDirectoryTables(Store& store, const std::string& operatorAlias,
                                         const std::string& operatorKey);

struct AliasRecord {
    std::string alias;
    std::string pubkey;  // 66 lower-case hex digits
    std::string address;
    std::string avatar;      // an https address, or empty
    std::string ordAddress;  // from the claim, or empty
    std::string ord;         // inscription id of the profile picture, or empty
    int64_t ts = 0;          // the accepted claim's time stamp
};

std::optional<AliasRecord> FindAlias(Store& store, const std::string& alias);
std::vector<std::string> AliasesOf(Store& store, const std::string& pubkey);

struct IdentityRecord {
    std::string pubkey;
    bool frozen = false;
    std::string note;
    std::string role;  // empty: the default role
};

// Unknown keys read as not frozen, no note, default role.
IdentityRecord ReadIdentity(Store& store, const std::string& pubkey);
bool WriteIdentity(Store& store, const IdentityRecord& identity);

// How many aliases one identity may hold under a role; -1: no limit.
int AliasQuota(const std::string& role);

enum class ClaimOutcome {
    Created,
    Renewed,
    Taken,         // another key owns the alias
    QuotaReached,  // the key already holds its quota of aliases
    Stale,         // older than the claim on record
    StoreFailure,
};

// Records a claim whose signature has already been checked: the first
// claimant owns an alias; the same key renews it (address, avatar, ordinals
// address, time stamp) unless its time stamp is older than the one on record.
ClaimOutcome RecordClaim(Store& store, const AliasRecord& claim);

// Sets a profile's picture: an https address, or an inscription id. False
// when the alias is not claimed.
bool SetProfileAvatar(Store& store, const std::string& alias, const std::string& avatarUrl);
bool SetProfileOrd(Store& store, const std::string& alias, const std::string& ord);

struct Content {
    std::string type;
    base::Bytes body;
};

// Stores content under an inscription-style id ("<64 hex>_0") derived from
// its bytes, and returns the id.
std::optional<std::string> PutContent(Store& store, const std::string& type, const base::Bytes& body);
std::optional<Content> GetContent(Store& store, const std::string& id);

}  // namespace devnet
