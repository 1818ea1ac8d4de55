// Giving a wallet its paymail name: the label is claimed for the wallet's
// identity key in the local paymail registry shared with the game, then
// stored in the wallet file.
#pragma once

#include <string>

namespace satchel {

// Empty text on success, else the reason (the registry's own refusals, such
// as a label taken by another identity or the quota, come through as they are).
// The wallet keeps the label in its registry form, so that the game's alias
// and the registry's label are the same text.
std::string SetWalletPaymail(const std::string& walletId, const std::string& alias);

}  // namespace satchel
