// The keys of the loaded wallet: derivation along the wallet's fixed paths
// under coin type 236, the derived state the wallet shows and spends with,
// and which of its keys owns an address or hash. Caller holds the wallet mutex.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/hash.h"
#include "wallet/transaction.h"
#include "wallet/wallet_state.h"

namespace wallet {

using KeyPath = std::array<uint32_t, 5>;

KeyPath ReceivePath(uint32_t index);   // m/44'/236'/1'/0/index: spent from, receives change
KeyPath IdentityPath();                // m/44'/236'/100'/0/0: signs records
KeyPath EncryptionPath();              // m/44'/236'/101'/0/0
KeyPath OrdinalsPath(uint32_t index);  // m/44'/236'/5'/0/index
// "m/44'/236'/1'/0/0"
std::string PathText(const KeyPath& path);

// A derived key: the private key, and the public key and address as text.
struct DerivedKey {
    SecretKey privateKey;
    std::string publicKey, address;
};

// Derives the key of `path` from the wallet's mnemonic (seed and master are
// computed once per load). Fails without a mnemonic or when a step fails.
bool DeriveKey(WalletState& wallet, const KeyPath& path, DerivedKey& out);

// Recomputes the current receive key (index S, clamped to R), the identity
// public key and address, and the ordinals address. A wallet without mnemonic
// only reports whether it has an address.
bool RefreshDerivedKeys(WalletState& wallet);

// The key pair (and address) that owns `address`: the receive chain 0..R, then
// the identity key; for a single-key wallet its one key.
bool FindKeyForAddress(WalletState& wallet, const std::string& address, DerivedKey& out);

// Whether `hash` is the extra hash, the owner of one of `coins`, the current
// receive address, a receive address 0..R or the identity address.
bool IsOwnHash(WalletState& wallet, const base::Hash160& hash, const std::optional<base::Hash160>& extra = std::nullopt,
               std::span<const SpendInput> coins = {});

// Receive addresses 0..R of an HD wallet, derived once per load (payments and
// refreshes ask often, and R can be in the hundreds).
std::vector<std::string> ReceiveAddresses(WalletState& wallet);

// The addresses whose coins the wallet spends: receive 0..R in order, then the
// identity address; a single-key wallet's one address.
std::vector<std::string> WalletAddresses(WalletState& wallet);

}  // namespace wallet
