/*
 * Names the kind of an output script. P2PKH is tried first, then the two data prefixes; anything
 * else is nonstandard.
 */
#include "devnet/script_kind.h"

#include "base/bytes.h"
#include "wallet/script.h"

namespace devnet {

bool IsDataScript(const base::Bytes& script) {
    if (!script.empty() && script[0] == 0x6a) return true;
    // An empty script or a lone 0x00 byte is not data.
    return script.size() >= 2 && script[0] == 0x00 && script[1] == 0x6a;
}

const char* ScriptType(const base::Bytes& script) {
    if (wallet::P2pkhHash(script)) return "pubkeyhash";
    if (IsDataScript(script)) return "nulldata";
    return "nonstandard";
}

}  // namespace devnet
