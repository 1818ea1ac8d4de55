// Giving a wallet its paymail name: the label is claimed for the wallet's
// identity key in the local paymail registry shared with the game, then
// stored in the wallet file.
#pragma once

#include <string>

#include "base/result.h"

namespace satchel {

// Invalid for a name with no usable letters; the wallet's load failure and
// the registry's own refusals (a label taken by another identity, the quota)
// come through as they are; Failed when the wallet file cannot be written.
// The wallet keeps the label in its registry form, so that the game's alias
// and the registry's label are the same text.
base::Result<void> SetWalletPaymail(const std::string& walletId, const std::string& alias);

}  // namespace satchel
