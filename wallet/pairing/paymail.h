// The player's paymail name: label rules, the local paymail registry shared
// with Satchel ("orbweave_paymail.json"), quotas by host role, and the refresh
// that runs after every wallet load and connect. Functions taking a wallet
// expect the caller to hold the wallet mutex.
#pragma once

#include <string>

#include "base/result.h"
#include "wallet/wallet_state.h"

namespace wallet::pairing {

// Leading "@", "$" and blanks and trailing blanks and line ends go; the text
// is cut at the first "@" and lower-cased.
std::string NormalizeAlias(const std::string& text);
// The alias form, keeping only a-z, 0-9, ".", "-" and "_".
std::string NormalizePaymailLabel(const std::string& text);

// The loaded wallet's alias + "@" + the paymail domain, or empty text.
std::string PaymailAddress(const WalletState& wallet);

// The label this identity key holds: "self" when it is the key's, else the
// smallest of its labels; empty when none.
std::string PaymailLabelForPubkey(const std::string& pubkey);

// Records the wallet's name for the identity key in the local registry.
// Invalid without a usable label or identity key, Refused when another
// identity holds the label or this one has used its quota, Failed when the
// registry cannot be written.
base::Result<void> ClaimPaymailName(const WalletState& wallet, const std::string& identityPubkey,
                                    const std::string& address);
// Copies the wallet's avatar onto its identity's registry entries. Invalid
// without an identity key, Failed when the registry cannot be written.
base::Result<void> SyncAvatars(const WalletState& wallet);
// Sets the host role that decides the label quota ("dev", "agent",
// "operator", "architect"; anything else is the default role).
void SetHostRole(const std::string& role);

// Brings the wallet's alias up to date from the wallet file or the registry,
// claims it locally and names the registry entry after it.
void RefreshPaymailName(WalletState& wallet, bool announce);
// After a connect: members re-read, alias refreshed, avatars synced, and the
// "paymail" event sent.
void AfterConnectRefresh(WalletState& wallet);
// Sets the registry name of wallet `id` to the wallet's alias.
void NameWalletAfterPaymail(const WalletState& wallet, const std::string& id);

}  // namespace wallet::pairing
