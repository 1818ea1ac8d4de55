// satchel: the companion wallet. With no arguments, its window; with a
// command, the same work for scripts and tests.
#include "config/config.h"
#include "net/http_global.h"
#include "satchel/args.h"
#include "satchel/commands.h"

namespace {

// Each command word with the function that runs it: nine entries, in the order the usage text
// lists them.
constexpr platform::Subcommand kCommands[] = {
    {"create", satchel::CmdCreate},   {"list", satchel::CmdList},       {"address", satchel::CmdAddress},
    {"paymail", satchel::CmdPaymail}, {"approve", satchel::CmdApprove}, {"deny", satchel::CmdDeny},
    {"watch", satchel::CmdWatch},     {"fund", satchel::CmdFund},       {"balance", satchel::CmdBalance},
};

// The options listed here match what each command parses; for example, deny takes no --wallet, and
// watch requires --approve.
constexpr const char* kUsage =
    "usage: satchel [COMMAND [options]]\n"
    "\n"
    "  (no command)\n"
    "      open the Satchel window (a second start brings the open one forward)\n"
    "  create [--name NAME] [--mnemonic \"WORDS\" | --mnemonic -] [--show-words]\n"
    "      create a wallet from new words, or restore one from its 12 words (\"-\": read them\n"
    "      from standard input); it becomes the active wallet; prints its id, and with\n"
    "      --show-words the new words once\n"
    "  list\n"
    "      print the wallets and the active one as JSON\n"
    "  address [--wallet ID]\n"
    "      print the wallet's current receive address\n"
    "  paymail ALIAS [--wallet ID]\n"
    "      give the wallet a paymail name and claim it on the platform host; prints its\n"
    "      paymail address\n"
    "  approve [--wallet ID] [--timeout S]\n"
    "      wait (60 s unless told) for the oldest unanswered connect request and approve it\n"
    "  deny [--timeout S]\n"
    "      wait for the oldest unanswered connect request and deny it\n"
    "  watch --approve [--wallet ID]\n"
    "      approve every connect request until stopped (SIGINT or SIGTERM)\n"
    "  fund SATS [--wallet ID]\n"
    "      have the devnet's faucet pay SATS to the wallet's receive address; prints the txid\n"
    "  balance [--wallet ID]\n"
    "      print the wallet's receive address and balance in satoshis as JSON\n"
    "\n"
    "Without --wallet a command uses the active wallet (or the only one).\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments.\n";

}  // namespace

// A failed configuration check exits 1 before the HTTP client is set up and before any window or
// command starts.
int main(int argc, char** argv) {
    // The network profile, built before any worker starts.
    if (const base::Result<void> usable = config::CheckConfig(config::GetConfig()); !usable)
        return satchel::Complain(usable.message(), satchel::kFailExit);
    net::InitHttpClient();
    // Only the program name with nothing after it opens the window; any word at all, even an
    // option, goes to the command table.
    if (argc < 2) return satchel::RunWindow(argc, argv);
    // Each command function receives argv after the command word, and its return value becomes the
    // process's exit status.
    return platform::RunSubcommand(satchel::kProgram, kUsage, kCommands, argc, argv);
}
