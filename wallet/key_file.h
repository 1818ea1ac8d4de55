// A private key kept in a file of its own rather than in a wallet (the
// week's pot key, the operator's identity key): the file holds the key as 64
// hex digits, or is a single-key wallet file with its "priv". Like a wallet
// file it must be readable by its owner alone.
#pragma once

#include <string>

#include "base/result.h"
#include "wallet/secret_key.h"

namespace wallet {

// The key in the file at `path`, or why not: Unavailable when it cannot be
// read, Refused when its group or others may read it, Invalid when it holds
// no valid private key. Every copy of the text is wiped.
base::Result<SecretKey> ReadKeyFile(const std::string& path);

}  // namespace wallet
