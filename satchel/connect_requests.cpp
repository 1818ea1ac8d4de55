/*
 * Apps leave connect requests as files in the data folder's connect folder, and a reply file
 * beside a request marks it answered. PendingRequests scans that folder, drops answered, stale and
 * unreadable requests, and sorts the rest oldest first; WaitForRequest polls it. ApproveRequest
 * and DenyRequest both go through WriteReply, so a reply appears whole and at most once, even when
 * several processes answer at the same time. The apps, the window and the command line all share
 * the folder on disk.
 */
#include "connect_requests.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <thread>
#include <tuple>

#include "base/json_members.h"
#include "platform/files.h"
#include "satchel/wallet_book.h"
#include "wallet/pairing/connect.h"
#include "wallet/pairing/data_folder.h"

namespace satchel {
namespace {

constexpr std::string_view kRequestSuffix = ".req.json";

std::string ConnectFolder() { return wallet::pairing::DataFolder() + "/connect"; }
std::string ReplyPath(const std::string& id) { return ConnectFolder() + "/" + id + ".rep.json"; }

// The reply is written under a name of its own and then linked to its real
// name: the app never sees half a reply, and when two answers race (the
// window and "satchel watch") the first one stands.
base::Result<void> WriteReply(const std::string& requestId, const nlohmann::json& reply) {
    using base::ErrorKind;
    // The id becomes part of a file path, so anything that is not a plain name is refused before
    // any file is touched.
    if (!wallet::pairing::IsSafeWalletId(requestId))
        return base::Fail(ErrorKind::Invalid, "the request id " + requestId + " is not a plain name");
    const auto answered = [&] {
        return base::Fail(ErrorKind::Refused, "the request " + requestId + " has been answered already");
    };
    const auto unwritable = [] {
        return base::Fail(ErrorKind::Failed,
                          "could not write the reply in " + ConnectFolder() + ": check that the folder is writable");
    };
    const std::string path = ReplyPath(requestId);
    if (platform::PathExists(path)) return answered();
    // A per-process temporary name, e.g. r7.rep.json.4312.part, so two answering processes never
    // write the same temporary file.
    const std::string temp = path + "." + std::to_string(::getpid()) + ".part";
    if (!wallet::pairing::WriteJsonFile(temp, reply)) return unwritable();
    // link fails with EEXIST when the reply already exists, where a rename would replace it; errno
    // is saved before unlink can change it.
    const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked) return {};
    return linkError == EEXIST ? answered() : unwritable();
}

}  // namespace

std::vector<ConnectRequest> PendingRequests() {
    std::vector<ConnectRequest> requests;
    const std::string folder = ConnectFolder();
    // With the clock at 1000, requests stamped before 880 are skipped. A request without an
    // integer ts keeps ts 0 and so is always skipped.
    const int64_t oldest = static_cast<int64_t>(std::time(nullptr)) - kRequestLifetimeSeconds;
    std::error_code ec;
    // With the error-code form, a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = file.path().filename().string();
        // A file named just ".req.json" would give an empty id, so the name must be longer than
        // the suffix.
        if (name.size() <= kRequestSuffix.size() || !name.ends_with(kRequestSuffix)) continue;
        const std::string id = name.substr(0, name.size() - kRequestSuffix.size());
        if (platform::PathExists(ReplyPath(id))) continue;
        const nlohmann::json request = wallet::pairing::ReadJsonFile(file.path().string());
        if (!request.is_object()) continue;
        ConnectRequest r{id, base::StringMember(request, "app"), base::StringMember(request, "instance")};
        if (const auto ts = request.find("ts"); ts != request.end() && ts->is_number_integer())
            r.ts = ts->get<int64_t>();
        if (r.ts < oldest) continue;
        requests.push_back(std::move(r));
    }
    std::sort(requests.begin(), requests.end(), [](const ConnectRequest& a, const ConnectRequest& b) {
        return std::tie(a.ts, a.id) < std::tie(b.ts, b.id);
    });
    return requests;
}

std::optional<ConnectRequest> WaitForRequest(std::chrono::milliseconds timeout, const std::function<bool()>& stop,
                                             std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<ConnectRequest> pending = PendingRequests();
        if (!pending.empty()) return pending.front();
        // The folder is checked before the deadline, so a timeout of 0 still gets one look.
        if ((stop && stop()) || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(interval);
    }
}

base::Result<void> ApproveRequest(const std::string& requestId, const std::string& walletId) {
    const base::Result<std::string> chosen = ChooseWallet(walletId);
    if (!chosen) return chosen.error();
    {
        LoadedWallet wallet;
        if (base::Result<void> loaded = LoadWalletById(*chosen, wallet, true); !loaded) return loaded;
    }
    return WriteReply(requestId, {{"ok", true}, {"wallet_id", *chosen}});
}

base::Result<void> DenyRequest(const std::string& requestId) { return WriteReply(requestId, {{"ok", false}}); }

}  // namespace satchel
