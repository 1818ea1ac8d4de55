// What the ledger and the explorer call an output script: P2PKH, data
// (OP_RETURN, never spendable) or anything else.
#pragma once

#include "base/bytes.h"

namespace devnet {

// OP_RETURN, or OP_FALSE OP_RETURN, followed by anything.
bool IsDataScript(const base::Bytes& script);

// The explorer's name for a script's kind: "pubkeyhash", "nulldata" or "nonstandard".
const char* ScriptType(const base::Bytes& script);

}  // namespace devnet
