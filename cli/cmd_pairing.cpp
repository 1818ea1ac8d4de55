// connect and unbind: pairing with a Satchel wallet exactly as the game does,
// sharing the game's binding when the CLI sits in the game's folder.
#include <cstdio>

#include "args.h"
#include "commands.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/connect.h"

namespace cli {
namespace {

constexpr const char* kAppName = "Wyrmstrike";

// Progress lines of the wallet code go to stderr; the result line to stdout.
int RunPairing(int argc, const char* what, std::string (*operation)()) {
    if (argc != 0) return UsageError(std::string(what) + " takes no arguments");
    platform::SetLogSink([](const std::string& line) { std::fputs(line.c_str(), stderr); });
    wallet::pairing::InitAppBinding(platform::ExecutableFolder(), kAppName);
    const std::string result = operation();
    std::printf("%s\n", result.c_str());
    return result.rfind("success", 0) == 0 ? 0 : 1;
}

}  // namespace

int CmdConnect(int argc, char**) {
    return RunPairing(argc, "connect", [] { return wallet::pairing::ConnectSatchel(); });
}

int CmdUnbind(int argc, char**) {
    return RunPairing(argc, "unbind", [] { return wallet::pairing::UnbindSatchel(); });
}

}  // namespace cli
