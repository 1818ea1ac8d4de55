// orbweave-devnet: every outside service of the devnet profile on one local
// TLS port, over a ledger kept in the state folder.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

#include "base/result.h"
#include "config/config.h"
#include "devnet/certificates.h"
#include "devnet/directory.h"
#include "devnet/ledger.h"
#include "devnet/listen.h"
#include "devnet/miner.h"
#include "devnet/options.h"
#include "devnet/pot_key.h"
#include "devnet/server.h"
#include "platform/data_folder.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "orbweave-devnet: %s\n", message.c_str());
    return 1;
}

// Waits for SIGINT or SIGTERM (blocked in every thread) and stops the server.
void WatchSignals(httplib::Server& server, const std::atomic<bool>& done) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    const timespec slice{0, 200'000'000};
    while (!done) {
        if (sigtimedwait(&set, nullptr, &slice) > 0) {
            server.stop();
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const config::Config& config = config::GetConfig();
    if (const base::Result<void> usable = config::CheckConfig(config); !usable) return Fail(usable.message());
    devnet::Options defaults;
    defaults.port = config.platformPort;
    defaults.stateDir = platform::DataFolderPath() + "/devnet";
    const base::Result<devnet::Options> options = devnet::ParseOptions(argc, argv, defaults);
    if (!options) {
        std::fprintf(stderr, "orbweave-devnet: %s\n%s\n", options.message().c_str(), devnet::kUsage);
        return 2;
    }
    if (options->help) {
        std::printf("%s\n", devnet::kUsage);
        return 0;
    }

    const std::string& state = options->stateDir;
    const std::vector<std::string> names = {"localhost", "127.0.0.1", config.platformHost,
                                            "www." + config.platformHost};
    if (const base::Result<void> certificates = devnet::EnsureCertificates(state, names); !certificates) {
        return Fail(certificates.message());
    }
    if (const base::Result<std::string> potKey = devnet::EnsurePotKeyFile(state); !potKey) {
        return Fail(potKey.message());
    }
    base::Result<std::unique_ptr<devnet::Store>> opened = devnet::OpenStore(state + "/devnet.sqlite");
    if (!opened) return Fail(opened.message());
    const std::unique_ptr<devnet::Store> store = std::move(opened).value();
    if (const base::Result<void> ledger = devnet::CreateLedgerTables(*store); !ledger) return Fail(ledger.message());
    if (const base::Result<void> directory =
            devnet::CreateDirectoryTables(*store, config.operatorHandle, devnet::kOperatorPublicKey);
        !directory) {
        return Fail(directory.message());
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // only the watcher below ever takes these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // An answer written after its client gave up (a held answer, a fault)
    // must fail that write only, not end the program.
    signal(SIGPIPE, SIG_IGN);

    devnet::Service service{*store, {options->minFeePerKb, options->downloadBuild, options->blockSeconds}, {}};
    const devnet::CertificateFiles files = devnet::CertificateFilesIn(state);
    base::Result<std::unique_ptr<httplib::SSLServer>> created =
        devnet::CreateServer(files.serverCert, files.serverKey, service);
    if (!created) return Fail(created.message());
    const std::unique_ptr<httplib::SSLServer> server = std::move(created).value();
    const base::Result<int> port = devnet::BindServer(*server, "127.0.0.1", options->port);
    if (!port) return Fail(port.message());

    devnet::Miner miner;
    devnet::StartMiner(miner, *store, options->blockSeconds);
    std::atomic<bool> done{false};
    std::thread watcher(WatchSignals, std::ref(*server), std::cref(done));

    std::printf("listening on https://localhost:%d\n", *port);
    std::fflush(stdout);
    server->listen_after_bind();

    done = true;
    watcher.join();
    devnet::StopMiner(miner);
    return 0;
}
