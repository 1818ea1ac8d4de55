// create, list, address and paymail: the wallets for scripts and tests.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "satchel/args.h"
#include "satchel/commands.h"
#include "satchel/hosted_wallet.h"
#include "satchel/new_wallet.h"
#include "satchel/paymail_name.h"
#include "satchel/wallet_book.h"
#include "wallet/mnemonic.h"
#include "wallet/wipe.h"

namespace satchel {
int CmdCreate(int argc, char** argv) {
    base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"name", "mnemonic"}, {"show-words"});
    // The --mnemonic value is wiped from argv right after parsing, even when the parse failed, so
    // the words do not stay in the process's argument list.
    platform::WipeOptionValue(argc, argv, "--mnemonic");
    if (!args) return Complain(args.message(), kUsageExit);
    const bool restore = args->options.count("mnemonic") > 0;
    std::string words;
    if (restore) {
        std::string& given = args->options["mnemonic"];
        // "-" reads the words from standard input instead of the command line; either way, the
        // parsed copy is wiped once it has been copied.
        words = given == "-" ? platform::ReadSecretLine() : given;
        wallet::WipeString(given);
    }
    if (!args->positional.empty()) return Complain("create takes no words other than its options", kUsageExit);
    if (restore && args->flags.count("show-words"))
        return Complain("--show-words shows new words only; restored words are already known", kUsageExit);
    if (!restore) words = wallet::NewMnemonic();
    // An empty phrase given to restore counts as bad words, a usage error. An empty new phrase
    // means generation failed, which is exit 1.
    if (words.empty())
        return Complain(restore ? kBadWords : "the random number generator failed; nothing was created",
                        restore ? kUsageExit : kFailExit);

    const NewWallet made = CreateWallet(args->Option("name"), words);
    if (!made.error.empty()) {
        wallet::WipeString(words);
        // The words are wiped on this path too. Only a rejected phrase counts as bad arguments;
        // every other failure exits 1.
        return Complain(made.error, made.error == kBadWords ? kUsageExit : kFailExit);
    }
    // The id comes first on its own line, so a script can read it whether or not the words follow.
    std::printf("%s\n", made.id.c_str());
    // Shown once, because a person asked; never kept anywhere but the wallet file.
    if (args->flags.count("show-words")) std::printf("%s\n", words.c_str());
    std::fflush(stdout);
    wallet::WipeString(words);
    return 0;
}

// Prints the registry as indented JSON, e.g. {"active": "w17", "wallets": [...]}. A wallet that
// cannot be loaded is still listed, with a "problem" member.
int CmdList(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (!args->positional.empty()) return Complain("list takes no arguments", kUsageExit);
    const WalletBook book = ReadWalletBook();
    nlohmann::json list = nlohmann::json::array();
    for (const WalletEntry& w : book.wallets) {
        nlohmann::json entry = {
            {"id", w.id}, {"name", w.name}, {"address", w.address}, {"paymail", w.paymail}, {"hd", w.hd}};
        if (!w.problem.empty()) entry["problem"] = "not loadable: " + w.problem;
        list.push_back(std::move(entry));
    }
    const nlohmann::json out = {{"active", book.active}, {"wallets", list}};
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}

int CmdAddress(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (!args->positional.empty()) return Complain("address takes only --wallet ID", kUsageExit);
    const base::Result<std::string> id = ChooseWallet(args->Option("wallet"));
    if (!id) return Complain(id.message(), kFailExit);
    LoadedWallet wallet;
    if (const base::Result<void> loaded = LoadWalletById(*id, wallet, false); !loaded)
        return Complain(loaded.message(), kFailExit);
    std::printf("%s\n", wallet.state.receiveAddress.c_str());
    return 0;
}

// Sets the alias in the wallet, prints the resulting paymail address, then claims the name on the
// platform host. The flush puts the address out before the host is asked, so it is printed even
// when the host refuses and the exit code is 1.
int CmdPaymail(int argc, char** argv) {
    const base::Result<Args> args = platform::ParseCommandLine(argc, argv, {"wallet"}, {});
    if (!args) return Complain(args.message(), kUsageExit);
    if (args->positional.size() != 1) return Complain("paymail takes one name: satchel paymail ALIAS", kUsageExit);
    const base::Result<std::string> id = ChooseWallet(args->Option("wallet"));
    if (!id) return Complain(id.message(), kFailExit);
    if (const base::Result<void> set = SetWalletPaymail(*id, args->positional[0]); !set)
        return Complain(set.message(), kFailExit);
    // The printed address is the one the wallet book reads back from the file, not the alias as
    // typed.
    for (const WalletEntry& w : ReadWalletBook().wallets)
        if (w.id == *id) std::printf("%s\n", w.paymail.c_str());
    std::fflush(stdout);
    // The platform host's identity directory learns the name too; the game
    // claims it again at its next status refresh if the host cannot be reached now.
    if (const base::Result<void> claimed = ClaimWalletOnHost(*id); !claimed)
        return Complain("the name is set in this wallet, but the platform host refused it: " + claimed.message(),
                        kFailExit);
    return 0;
}

}  // namespace satchel
