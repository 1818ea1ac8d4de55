// wyrmstrike-cli: the game's libraries without a window, for scripts, tests
// and anyone who wants to check a recorded run.
#include "args.h"
#include "commands.h"
#include "config/config.h"

namespace {

// Each command name on the command line is paired with its handler here and handed, with kUsage,
// to platform::RunSubcommand; a new command needs an entry in this table and a paragraph in
// kUsage, and nothing but hand keeps the two in step.
constexpr platform::Subcommand kCommands[] = {
    {"replay", cli::CmdReplay},      {"autoplay", cli::CmdAutoplay}, {"tape-hash", cli::CmdTapeHash},
    {"derive", cli::CmdDerive},      {"connect", cli::CmdConnect},   {"unbind", cli::CmdUnbind},
    {"enter", cli::CmdEnter},        {"status", cli::CmdStatus},     {"record", cli::CmdRecord},
    {"board", cli::CmdBoard},        {"report", cli::CmdReport},     {"verify-board", cli::CmdVerifyBoard},
    {"store-key", cli::CmdStoreKey}, {"payout", cli::CmdPayout},     {"verify-payout", cli::CmdVerifyPayout},
};

// A constant string, so the amounts it quotes (2000 and 3000 sats per entry, 1 sat per record, the
// 50 / 30 / 20 split) are fixed text, not read from config::GetConfig or anywhere else; they stay
// as written if the values the commands use change.
constexpr const char* kUsage =
    "usage: wyrmstrike-cli COMMAND [options]\n"
    "\n"
    "  replay --entry TXID --tape HEX|@FILE\n"
    "      replay a run's input tape and print the result as JSON\n"
    "  autoplay --entry TXID --field N [--seed S] [--max-ms MS]\n"
    "      let the autopilot play one run (it stops pressing keys after MS of run time);\n"
    "      print its tape and the replayed result\n"
    "  tape-hash HEX\n"
    "      print the SHA-256 of a tape given as hex (an empty line for bad hex)\n"
    "  derive --mnemonic \"WORDS\"\n"
    "      print the public keys and addresses of a mnemonic's receive keys 0 to 3 and its\n"
    "      identity, encryption and ordinals keys (never a private key)\n"
    "  connect\n"
    "      pair with a Satchel wallet as the game in this folder does (approve it in Satchel)\n"
    "  unbind\n"
    "      forget the Satchel wallet this folder's game is paired with\n"
    "  enter\n"
    "      pay a run's entry (2000 sats to the house, 3000 to the pot) from the paired wallet\n"
    "      and print the payment's result line\n"
    "  status\n"
    "      refresh the paired wallet's coins and print its status as JSON\n"
    "  record --entry TXID --tape HEX|@FILE\n"
    "      replay the run for its score, sign its score record with the paired wallet's identity\n"
    "      key and pay for it (1 sat to the oracle); print the payment's result line\n"
    "  board\n"
    "      read this week's board from the chain and print it as JSON\n"
    "  report --text TEXT\n"
    "      encrypt a report to the operator, sign it and pay its fee; print the result line\n"
    "  verify-board\n"
    "      replay the tape of every record on this week's board from its entry id and print\n"
    "      whether each replayed score equals the recorded one (exit 1 when one does not)\n"
    "  store-key --handle NAME --pubkey HEX\n"
    "      put a handle's encryption public key into the key directory (reports to the\n"
    "      operator need the operator's)\n"
    "  payout --week YYYY-Www --pot-key FILE [--identity-key FILE] [--broadcast]\n"
    "      once the week has ended, split the pot among the week's three best verified players\n"
    "      (50 / 30 / 20; 60 / 40 for two; all for one) less the fee and print the plan as JSON;\n"
    "      with --broadcast pay it from the pot's key, the payout record signed with the\n"
    "      operator's identity key when given\n"
    "  verify-payout --week YYYY-Www\n"
    "      find the week's payout on the pot's history and check it against the week's board\n"
    "      and the rule (exit 1 on any difference)\n";

}  // namespace

// GetConfig builds the compiled-in profile on this first call, before any command can start a
// worker. A devnet profile always passes CheckConfig; a mainnet build with any empty operator
// value stops here with exit code 1 and the list of -D options to give, before any command could
// send a payment to an empty address.
int main(int argc, char** argv) {
    // The network profile, built before any worker starts.
    if (const base::Result<void> usable = config::CheckConfig(config::GetConfig()); !usable)
        return platform::Complain(cli::kProgram, usable.message(), 1);
    // RunSubcommand's return value becomes the process's exit status, so a command's 1 (as
    // verify-board and verify-payout promise on a mismatch) reaches the calling script.
    return platform::RunSubcommand(cli::kProgram, kUsage, kCommands, argc, argv);
}
