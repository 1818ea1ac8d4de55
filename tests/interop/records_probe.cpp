// records-interop-probe: lets the interop tests drive the record code against
// a devnet they started. The mnemonic comes from a file the test wrote and
// goes into a wallet file of the data folder that LOCALAPPDATA names (a
// temporary one); the wallet's alias is "alice", which the test has claimed.
// Only the record text is printed.
//
//   records-interop-probe score MNEMONIC_FILE PORT STATE_DIR
//       {"payload"}: an autopilot run's score record, signed and checked
//   records-interop-probe report MNEMONIC_FILE PORT STATE_DIR TEXT_FILE
//       {"payload"}: a report of the text, encrypted to the operator and signed
//   either prints {"error"} when the record could not be made
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "arcade/report.h"
#include "arcade/score_record.h"
#include "base/result.h"
#include "config/config.h"
#include "game/autopilot.h"
#include "net/http_global.h"
#include "tests/support/devnet_config.h"
#include "tests/support/wallet_files.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/key_directory.h"
#include "wallet/wipe.h"

namespace {

using Json = nlohmann::json;

constexpr char kOperatorKey[] = "03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72";
constexpr char kEntry[] = "4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b";

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "records-interop-probe: %s\n", message.c_str());
    return 2;
}

int Print(const base::Result<std::string>& payload) {
    std::printf("%s\n",
                (payload.ok() ? Json{{"payload", *payload}} : Json{{"error", payload.message()}}).dump().c_str());
    return payload.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Fail("usage: records-interop-probe score|report MNEMONIC_FILE PORT STATE_DIR [TEXT_FILE]");
    const std::string command = argv[1];
    std::string mnemonic = ReadFile(argv[2]);
    while (!mnemonic.empty() && mnemonic.back() == '\n') mnemonic.pop_back();
    if (!wallet::ValidateMnemonic(mnemonic)) return Fail("invalid mnemonic");
    config::SetConfig(testing_support::DevnetConfig(std::atoi(argv[3]), argv[4]));
    net::InitHttpClient();

    Json wallet = testing_support::HdWallet("alice");
    wallet["mnemonic"] = mnemonic;
    wallet::WipeString(mnemonic);
    testing_support::AddWallet("w1", wallet);
    wallet::WipeJson(wallet);
    const std::string folder = wallet::pairing::DataFolder();
    wallet::pairing::InitAppBinding(folder + "/game", "Wyrmstrike");
    wallet::pairing::WriteBinding("w1");
    wallet::pairing::SetKeyDirectory(folder + "/userinfo");

    if (command == "score") {
        game::AutoplayOptions play;
        play.entryTxid = kEntry;
        play.maxMs = 10'000;
        const game::RunDriver run = game::Autoplay(play);
        return Print(arcade::PrepareScoreRecord(run.state.score, kEntry, run.tape, arcade::CurrentRecordWriter()));
    }
    if (command == "report" && argc == 6) {
        wallet::pairing::StoreEncryptionKey(config::GetConfig().operatorHandle, kOperatorKey, 1);
        return Print(arcade::EncryptAndSignReport(ReadFile(argv[5]), arcade::CurrentRecordWriter()));
    }
    return Fail("unknown command " + command);
}
