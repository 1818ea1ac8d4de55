// Satchel's wallets on the network: one of them made the process's wallet so
// that the shared wallet operations (status, signing with the identity key)
// work on it, the paymail claim on the platform host, and the devnet faucet.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace satchel {

// Loads wallet `id` as the process's wallet (the one the wallet mutex guards);
// Unavailable when its file does not load.
base::Result<void> UseAsProcessWallet(const std::string& id);

// Claims the wallet's paymail name on the platform host, signed with its
// identity key. UseAsProcessWallet's failure, Invalid when the wallet has no
// paymail name yet, else as ClaimOnHost (the host's reason as the message).
base::Result<void> ClaimWalletOnHost(const std::string& id);

// Asks the devnet's faucet to pay `sats` to `address`; the new transaction's
// id. NotFound outside the devnet profile, Unavailable when the faucet cannot
// be reached or does not pay, Failed when it answers without an id.
base::Result<std::string> FundFromFaucet(const std::string& address, int64_t sats);

}  // namespace satchel
