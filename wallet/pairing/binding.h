// Which Satchel wallet this installation of the game uses: the binding file
// under "binds", keyed by the folder the game runs from.
#pragma once

#include <string>

namespace wallet::pairing {

// A file-name key from any text: ASCII letters and digits lower-cased, every
// other byte "_", at most the last 96 bytes, "default" when empty.
std::string SanitizeKey(const std::string& text);

// Start-up of an app that pairs with Satchel (Satchel itself never calls it):
// remembers the app and its installation folder, migrates a legacy wallet,
// reads the binding and binds to the only wallet when there is exactly one.
void InitAppBinding(const std::string& instance, const std::string& appName);
bool AppBindingInitialized();
std::string AppName();
std::string AppInstance();

std::string BindFilePath();
std::string ReadBinding();
void WriteBinding(const std::string& walletId);
void RemoveBinding();
// The cached id of the bound wallet (empty when unbound).
std::string BoundWalletId();

// Path of the bound wallet's file, or empty when unbound.
std::string BoundWalletFile();
// The bound wallet's file, else the legacy single wallet file.
std::string WalletFilePath();

}  // namespace wallet::pairing
