/*
 * The app side of pairing: a request JSON named by a new id goes into DataFolder()/connect,
 * Satchel is raised or started, and the matching reply file is polled; an approval writes the
 * binding. ConnectSatchel first tries an already bound wallet under WalletMutex. Otherwise it
 * polls every `interval` up to `polls` times, then reloads the process wallet. Every refusal is
 * both returned as an error and sent as an "error" event.
 */
#include "connect.h"

#include <ctime>
#include <mutex>
#include <thread>

#include "base/result.h"
#include "platform/files.h"
#include "platform/instance_channel.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/paymail.h"
#include "wallet/pairing/registry.h"
#include "wallet/wallet_file.h"

namespace wallet::pairing {
namespace {

constexpr const char* kSatchelChannel = "OrbweaveSatchelShell";
constexpr const char* kSatchelProgram = "satchel";

std::string RequestPath(const std::string& id) { return DataFolder() + "/connect/" + id + ".req.json"; }
std::string ReplyPath(const std::string& id) { return DataFolder() + "/connect/" + id + ".rep.json"; }

// Satchel's event stream carries the line as a person reads it.
base::Error Refuse(base::ErrorKind kind, const std::string& why) {
    platform::SendEvent("error", {"error: " + why});
    return base::Fail(kind, why);
}

}  // namespace

bool IsSafeWalletId(const std::string& id) {
    // Trimming blanks here only serves the emptiness test; the character loop checks the whole id.
    // For example, "  ", "a..b" and "a/b" are refused.
    size_t begin = 0, end = id.size();
    while (begin < end && (id[begin] == ' ' || id[begin] == '\t')) ++begin;
    while (end > begin && (id[end - 1] == ' ' || id[end - 1] == '\t')) --end;
    if (begin == end || id == "." || id.find("..") != std::string::npos) return false;
    // Control bytes and both slash kinds are refused; bytes of 128 or more pass.
    for (unsigned char c : id)
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    return true;
}

std::string WriteConnectRequest() {
    if (!AppBindingInitialized()) return {};
    const std::string folder = DataFolder() + "/connect";
    platform::MakeFolders(folder);
    const std::string id = NewTimeId();
    const nlohmann::json request = {
        {"app", AppName()}, {"id", id}, {"instance", AppInstance()}, {"ts", static_cast<int64_t>(std::time(nullptr))}};
    // Written whole, so Satchel never reads half a request.
    return WriteJsonFile(RequestPath(id), request) ? id : std::string();
}

std::string PollConnectReply(const std::string& id) {
    // An empty id, meaning no request was written, counts as denied, so polling stops at once.
    if (id.empty()) return "denied";
    const std::string path = ReplyPath(id);
    // No reply file yet means Satchel has not answered.
    if (!platform::PathExists(path)) return "pending";
    const nlohmann::json reply = ReadJsonFile(path);
    // Only a JSON object whose "ok" is the boolean true counts as approval; anything else is a
    // denial.
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean() || !reply["ok"].get<bool>())
        return "denied";
    std::string walletId;
    if (reply.contains("wallet_id")) {
        if (!reply["wallet_id"].is_string()) return "denied";
        walletId = reply["wallet_id"].get<std::string>();
    }
    // An approval with no wallet id, or an empty one, returns "ok" and leaves the binding
    // unchanged.
    if (!walletId.empty()) {
        // The id becomes part of a file path: anything but one plain name is refused.
        if (!IsSafeWalletId(walletId)) {
            platform::LogLine("Satchel's reply named a wallet id that is not a plain name; the connect was refused.\n");
            return "denied";
        }
        WriteBinding(walletId);
    }
    return "ok";
}

bool LaunchSatchel(const std::string& programFolder) {
    // When a running Satchel is raised, no new process is started.
    if (platform::RaiseRunningInstance(kSatchelChannel)) return true;
    const std::string folder = programFolder.empty() ? platform::ExecutableFolder() : programFolder;
    std::string candidate = folder + "/" + kSatchelProgram;
    // Falls back to the parent folder.
    if (!platform::PathExists(candidate)) candidate = platform::ParentFolder(folder) + "/" + kSatchelProgram;
    if (!platform::PathExists(candidate)) return false;
    return platform::StartDetached(candidate, {}, folder);
}

base::Result<void> ConnectSatchel(const ConnectOptions& options) {
    if (!AppBindingInitialized()) return Refuse(base::ErrorKind::Failed, "connect is for apps, not the Satchel vault.");
    {
        std::lock_guard<std::mutex> lock(WalletMutex());
        WalletState& wallet = ProcessWallet();
        // A bound wallet that loads is used at once, with no request and no wait.
        if (!BoundWalletId().empty() && LoadWallet(wallet)) {
            AfterConnectRefresh(wallet);
            return {};
        }
    }
    const std::string id = WriteConnectRequest();
    if (id.empty()) return Refuse(base::ErrorKind::Failed, "could not write connect request.");
    // The result is ignored, because the person may open Satchel by hand.
    LaunchSatchel(options.programFolder);
    platform::SendEvent("connect-pending", {"Approve the connect in Satchel."});
    platform::LogLine("Waiting for Satchel to approve this app...\n");

    bool approved = false;
    // With the defaults, 120 polls × 500 ms is about a minute. The sleep comes before each poll,
    // so the first poll runs after one interval.
    for (int poll = 0; poll < options.polls && !approved; ++poll) {
        std::this_thread::sleep_for(options.interval);
        const std::string status = PollConnectReply(id);
        if (status == "denied") {
            platform::SendEvent("connect-denied", {"denied"});
            return Refuse(base::ErrorKind::Refused, "connect denied in Satchel.");
        }
        // "pending" keeps the loop going.
        approved = status == "ok";
    }
    if (!approved) {
        platform::SendEvent("connect-denied", {"timeout"});
        return Refuse(base::ErrorKind::Unavailable,
                      "Satchel did not approve in time. Open Satchel and try Connect again.");
    }

    // The wallet lock is taken only after approval, never during the wait.
    std::lock_guard<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    // Whatever wallet was loaded before is dropped before the newly bound one is loaded.
    UnloadWallet(wallet);
    if (!LoadWallet(wallet)) return Refuse(base::ErrorKind::Failed, "approved, but the wallet would not load.");
    AfterConnectRefresh(wallet);
    platform::LogLine("Connected to Satchel wallet " + WalletDisplayName(BoundWalletId()) + "\n");
    return {};
}

void UnbindSatchel() {
    std::lock_guard<std::mutex> lock(WalletMutex());
    if (AppBindingInitialized()) RemoveBinding();
    UnloadWallet(ProcessWallet());
    platform::SendEvent("status");
    platform::LogLine("This app is no longer connected to a Satchel wallet.\n");
}

bool IsSatchelConnected() {
    if (AppBindingInitialized()) {
        // The file is read first, with the cached id as a fallback. Without either, the wallet is
        // never touched. Satchel itself, never initialised, skips this test.
        std::string id = ReadBinding();
        if (id.empty()) id = BoundWalletId();
        if (id.empty()) return false;
    }
    std::lock_guard<std::mutex> lock(WalletMutex());
    WalletState& wallet = ProcessWallet();
    // The wallet must both load and be an HD wallet.
    return LoadWallet(wallet) && wallet.hd;
}

}  // namespace wallet::pairing
