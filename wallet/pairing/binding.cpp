/*
 * Keeps the process-wide app binding (app name, install folder, bound wallet id) in one
 * mutex-guarded static, and mirrors the id to a JSON file under DataFolder()/binds named from the
 * sanitised install folder. InitAppBinding must run first. Until it does, WriteBinding and
 * RemoveBinding do nothing and ReadBinding returns only the cached id. Ids from the file or the
 * registry pass IsSafeWalletId, because BoundWalletFile puts them into a path.
 */
#include "binding.h"

#include <unistd.h>

#include <cctype>
#include <mutex>

#include "base/json_members.h"
#include "platform/files.h"
#include "platform/sinks.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/registry.h"

namespace wallet::pairing {
namespace {

struct AppBinding {
    std::mutex mutex;
    std::string appName;
    std::string instance;
    std::string boundWalletId;
    bool initialized = false;
};

AppBinding& Binding() {
    // A function-local static, built on first use, so no caller sees it unconstructed.
    static AppBinding binding;
    return binding;
}

void WriteBindingFile(const std::string& appName, const std::string& instance, const std::string& walletId) {
    // Written whole (temporary file and rename): another process reading it
    // at the same moment sees the old binding or the new one, never half.
    WriteJsonFile(BindFilePath(), {{"app", appName}, {"instance", instance}, {"wallet_id", walletId}});
}

// The id becomes part of the wallet file's path: anything but one plain name
// reads as no binding.
std::string BindingFileWalletId() {
    const std::string id = base::StringMember(ReadJsonFile(BindFilePath()), "wallet_id");
    // Empty text already means no binding and is returned as is.
    if (id.empty() || IsSafeWalletId(id)) return id;
    platform::LogLine("The binding file " + BindFilePath() +
                      " named a wallet id that is not a plain name; this game is not bound to a wallet until "
                      "a connect is approved in Satchel.\n");
    return {};
}

}  // namespace

std::string SanitizeKey(const std::string& text) {
    std::string key;
    // Each byte of 128 or more becomes one "_". For example, "/Games/My App" gives
    // "_games_my_app".
    for (unsigned char c : text) key += std::isalnum(c) && c < 128 ? static_cast<char>(std::tolower(c)) : '_';
    // Keeps the tail of a long path, where the folder's own name is.
    if (key.size() > 96) key = key.substr(key.size() - 96);
    return key.empty() ? "default" : key;
}

void InitAppBinding(const std::string& instance, const std::string& appName) {
    RegistryGuard guard;
    AppBinding& b = Binding();
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.initialized = true;
        b.appName = appName.empty() ? "App" : appName;
        b.instance = instance.empty() ? "." : instance;
        // The cached id is cleared at once, so the app counts as unbound until the file or
        // registry supplies an id.
        b.boundWalletId.clear();
    }
    MigrateLegacyWallet();
    std::string id = BindingFileWalletId();
    if (id.empty()) {
        const nlohmann::json wallets = LoadRegistry()["wallets"];
        // Only exactly one registered wallet binds automatically; with none or several, the app
        // stays unbound.
        if (wallets.size() == 1) id = base::StringMember(wallets[0], "id");
        if (!IsSafeWalletId(id)) id.clear();
        // Writing the file lets later starts read the binding directly.
        if (!id.empty()) WriteBindingFile(AppName(), AppInstance(), id);
    }
    // The mutex is not held during migration and file work; it is taken again only to store the
    // result.
    std::lock_guard<std::mutex> lock(b.mutex);
    b.boundWalletId = id;
}

bool AppBindingInitialized() {
    std::lock_guard<std::mutex> lock(Binding().mutex);
    return Binding().initialized;
}

std::string AppName() {
    std::lock_guard<std::mutex> lock(Binding().mutex);
    return Binding().appName;
}

std::string AppInstance() {
    std::lock_guard<std::mutex> lock(Binding().mutex);
    return Binding().instance;
}

std::string BindFilePath() {
    const std::string folder = DataFolder() + "/binds";
    platform::MakeFolders(folder);
    return folder + "/" + SanitizeKey(AppInstance()) + ".json";
}

std::string ReadBinding() {
    // Before InitAppBinding, the binding file path is not this app's own, so only the cached id is
    // used.
    if (!AppBindingInitialized()) return BoundWalletId();
    return BindingFileWalletId();
}

void WriteBinding(const std::string& walletId) {
    AppBinding& b = Binding();
    std::unique_lock<std::mutex> lock(b.mutex);
    // An empty id is ignored rather than treated as unbinding.
    if (!b.initialized || walletId.empty()) return;
    b.boundWalletId = walletId;
    const std::string appName = b.appName, instance = b.instance;
    // The lock is released before the file write, which works from copies of the name and
    // instance.
    lock.unlock();
    WriteBindingFile(appName, instance, walletId);
}

void RemoveBinding() {
    if (!AppBindingInitialized()) return;
    ::unlink(BindFilePath().c_str());
    std::lock_guard<std::mutex> lock(Binding().mutex);
    Binding().boundWalletId.clear();
}

std::string BoundWalletId() {
    std::lock_guard<std::mutex> lock(Binding().mutex);
    return Binding().boundWalletId;
}

std::string BoundWalletFile() {
    const std::string id = BoundWalletId();
    return id.empty() ? std::string() : DataFolder() + "/wallets/" + id + "/wallet.json";
}

std::string WalletFilePath() {
    const std::string bound = BoundWalletFile();
    return bound.empty() ? DataFolder() + "/orbweave_satchel.json" : bound;
}

}  // namespace wallet::pairing
