#include "config.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/data_folder.h"

namespace config {
namespace {

// Reports go to the operator under this handle on every network.
constexpr const char* kOperatorHandle = "ferrowick";

// The devnet's port: ORBWEAVE_DEVNET_PORT when it holds one (tests run a
// devnet of their own on a free port and point every program at it), else
// the compiled-in port.
int DevnetPort() {
    const char* text = std::getenv("ORBWEAVE_DEVNET_PORT");
    if (!text || !*text) return WYRM_DEVNET_PORT;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return *end == '\0' && port > 0 && port < 65536 ? static_cast<int>(port) : WYRM_DEVNET_PORT;
}

// Devnet: every service is orbweave-devnet on one local HTTPS port. The
// receiving addresses belong to fixed devnet keys (SHA-256 of
// "orbweave devnet <role>"), so nothing on the devnet pays a real address;
// the pot's is a published example key (devnet/pot_key.h) that the devnet
// hands its operator, so that a devnet week can be paid out.
Config Devnet() {
    Config c;
    c.profile = "devnet";
    c.platformHost = "arcade.orbweave.test";
    c.platformAddress = "127.0.0.1";
    c.platformPort = DevnetPort();
    c.paymailDomain = c.platformHost;
    const std::string local = "https://localhost:" + std::to_string(c.platformPort);
    c.explorerBase = local + "/v1/bsv/main";
    c.arcEndpoint = local + "/v1/tx";
    c.defaultFeeSatoshisPerKb = 50;  // what the devnet demands unless started with another --min-fee-per-kb
    c.ordinalsContentBase = local + "/content/";
    c.downloadPage = "https://www." + c.platformHost + ":" + std::to_string(c.platformPort) + "/download/wyrmstrike";
    c.makerSite = "https://www." + c.platformHost + ":" + std::to_string(c.platformPort) + "/";
    c.houseAddress = "12WU81CyJNFqo3ubopWL2w9qVn6z9UzZur";
    c.potAddress = "1PMycacnJaSqwwJqjawXBErnLsZ7RkXUAs";
    c.oracleAddress = "1KW29uRA9ZYKP7VWVk65MV4q868t6Ypif9";
    c.reportFeeAddress = "1G4WFMTcfA57ygMkpcujPzZXACpAS2D6oX";
    c.reportOracleAddress = "1MVVFPuMaJbeQFLwCwxsVdrjCgBRq2e1T2";
    c.operatorHandle = kOperatorHandle;
    c.caFile = platform::DataFolderPath() + "/devnet/ca.pem";
    return c;
}

// Mainnet: the real public services; the operator's values come from the
// configure step (see config/CMakeLists.txt).
Config Mainnet() {
    Config c;
    c.profile = "mainnet";
    c.platformHost = WYRM_MAINNET_PLATFORM_HOST;
    c.platformAddress = WYRM_MAINNET_PLATFORM_ADDRESS;
    c.platformPort = 443;
    c.paymailDomain = c.platformHost;
    c.explorerBase = "https://api.whatsonchain.com/v1/bsv/main";
    c.arcEndpoint = "https://arc.gorillapool.io/v1/tx";
    // Above every rate the network's broadcasters have published in recent
    // years, so a payment made while the policy cannot be read is not refused.
    c.defaultFeeSatoshisPerKb = 100;
    c.ordinalsContentBase = "https://ordinals.gorillapool.io/content/";
    c.downloadPage = "https://www." + c.platformHost + "/download/wyrmstrike";
    c.makerSite = "https://www." + c.platformHost + "/";
    c.houseAddress = WYRM_MAINNET_HOUSE_ADDRESS;
    c.potAddress = WYRM_MAINNET_POT_ADDRESS;
    c.oracleAddress = WYRM_MAINNET_ORACLE_ADDRESS;
    c.reportFeeAddress = WYRM_MAINNET_REPORT_FEE_ADDRESS;
    c.reportOracleAddress = WYRM_MAINNET_REPORT_ORACLE_ADDRESS;
    c.operatorHandle = kOperatorHandle;
    return c;
}

// The configuration in force. Every configuration ever installed is kept
// (tests install several), so a reference handed out stays valid for the
// life of the process, also for workers still running at exit.
std::atomic<const Config*> g_current{nullptr};
std::mutex g_installMutex;

const Config& Keep(Config config) {
    static auto* kept = new std::deque<Config>;
    kept->push_back(std::move(config));  // a deque never moves the elements it holds
    return kept->back();
}

std::string WithPort(const std::string& host, const std::string& path) {
    const int port = GetConfig().platformPort;
    return "https://" + host + (port == 443 ? "" : ":" + std::to_string(port)) + path;
}

}  // namespace

base::Result<void> CheckConfig(const Config& config) {
    if (config.profile != "mainnet") return {};
    const std::pair<const std::string*, const char*> values[] = {
        {&config.platformHost, "WYRM_MAINNET_PLATFORM_HOST"},
        {&config.platformAddress, "WYRM_MAINNET_PLATFORM_ADDRESS"},
        {&config.houseAddress, "WYRM_MAINNET_HOUSE_ADDRESS"},
        {&config.potAddress, "WYRM_MAINNET_POT_ADDRESS"},
        {&config.oracleAddress, "WYRM_MAINNET_ORACLE_ADDRESS"},
        {&config.reportFeeAddress, "WYRM_MAINNET_REPORT_FEE_ADDRESS"},
        {&config.reportOracleAddress, "WYRM_MAINNET_REPORT_ORACLE_ADDRESS"},
    };
    std::string missing;
    for (const auto& [value, option] : values)
        if (value->empty()) missing += std::string(missing.empty() ? "" : " ") + "-D" + option + "=...";
    if (missing.empty()) return {};
    return base::Fail(base::ErrorKind::Invalid,
                      "this mainnet build lacks the operator's values; configure it again with " + missing);
}

Config ProfileConfig(const std::string& profile) { return profile == "mainnet" ? Mainnet() : Devnet(); }

const Config& GetConfig() {
    if (const Config* current = g_current.load(std::memory_order_acquire)) return *current;
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (const Config* current = g_current.load(std::memory_order_relaxed)) return *current;
    const Config& built = Keep(ProfileConfig(WYRM_PROFILE));
    g_current.store(&built, std::memory_order_release);
    return built;
}

void SetConfig(const Config& config) {
    std::lock_guard<std::mutex> lock(g_installMutex);
    g_current.store(&Keep(config), std::memory_order_release);
}

std::string PlatformUrl(const std::string& path) { return WithPort(GetConfig().platformHost, path); }

std::string PlatformWwwUrl(const std::string& path) { return WithPort("www." + GetConfig().platformHost, path); }

}  // namespace config
