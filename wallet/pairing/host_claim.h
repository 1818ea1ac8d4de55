// The player's paymail name on the platform host: the claim signed with the
// identity key (sent again only when what it claims changed), the host role
// that sets the local label quota, and the paymail steps of the wallet's
// status refresh. The host requests run without the wallet mutex.
#pragma once

#include <string>

#include "base/result.h"
#include "wallet/wallet_state.h"

namespace wallet::pairing {

// Claims `alias` for the identity key on the platform host. Invalid without
// an alias or key or when the key is not the wallet's identity, the signing
// failure's own kind when it cannot sign, Unavailable when the host cannot be
// reached, Refused when it answers no (its reason as the message). Signs with
// IdentitySign, so the caller must not hold the wallet mutex.
base::Result<void> ClaimOnHost(const std::string& alias, const std::string& pubkey, const std::string& address,
                               const std::string& avatar, const std::string& ordAddress);

// What a claim says; the memo compares it whole.
struct HostClaim {
    std::string alias, pubkey, address, avatar, ordAddress;
    bool operator==(const HostClaim&) const = default;
};

// ClaimOnHost unless alias or pubkey is empty or the host already accepted
// exactly this claim from this process; both of those are successes.
base::Result<void> ClaimOnHostOnce(const HostClaim& claim);

// Asks the host for the identity's role and stores it in the local paymail
// registry; any failure leaves the role as it was.
void SyncHostRole(const std::string& identityPublicKey);

// The paymail steps of a status refresh that need the wallet: members
// re-read, the alias refreshed and announced, avatars synced. Caller holds
// the wallet mutex; the claim to send afterwards is returned.
HostClaim PaymailSyncLocal(WalletState& wallet);
// The host steps that follow, without the wallet mutex: the claim through its
// memo, then the host role.
void PaymailSyncHost(const HostClaim& claim);
// Both, taking the wallet mutex for the first only.
void PaymailSync();

}  // namespace wallet::pairing
