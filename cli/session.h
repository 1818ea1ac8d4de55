// What every wallet command of wyrmstrike-cli does around its work, as the
// game does at start and exit: the wallet's progress lines to stderr, libcurl
// ready, this folder's binding to a Satchel wallet read; and at the end the
// explorer relay given time to finish before libcurl goes.
#pragma once

namespace cli {

void StartWalletSession();
void EndWalletSession();

}  // namespace cli
