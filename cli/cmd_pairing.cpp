// connect and unbind: pairing with a Satchel wallet exactly as the game does,
// sharing the game's binding when the CLI sits in the game's folder.
#include <cstdio>

#include "args.h"
#include "base/result.h"
#include "commands.h"
#include "session.h"
#include "wallet/pairing/connect.h"

namespace cli {
namespace {

// "success", or "error: " and why; the exit status says which.
int ResultLine(const base::Result<void>& result) {
    std::printf("%s\n", result.ok() ? "success" : ("error: " + result.message()).c_str());
    return result.ok() ? 0 : 1;
}

}  // namespace

int CmdConnect(int argc, char**) {
    if (argc != 0) return UsageError("connect takes no arguments");
    StartWalletSession();
    return ResultLine(wallet::pairing::ConnectSatchel());
}

int CmdUnbind(int argc, char**) {
    if (argc != 0) return UsageError("unbind takes no arguments");
    StartWalletSession();
    wallet::pairing::UnbindSatchel();
    return ResultLine({});
}

}  // namespace cli
