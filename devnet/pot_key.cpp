/*
 * Creates the pot key file in the state folder once, then answers its path; a file already there
 * is neither read nor rewritten.
 */
#include "devnet/pot_key.h"

#include "platform/files.h"

namespace devnet {

base::Result<std::string> EnsurePotKeyFile(const std::string& stateDir) {
    const std::string path = stateDir + "/pot.key";
    if (platform::PathExists(path)) return path;
    if (!platform::WriteFileAtomically(path, std::string(kPotPrivateKeyHex) + "\n", 0600))
        return base::Fail(base::ErrorKind::Unavailable, "cannot write the pot key file " + path);
    return path;
}

}  // namespace devnet
