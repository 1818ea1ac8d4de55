/*
 * Finds and downloads the pictures of the names on the board. AvatarKey turns an entry into a
 * name, AvatarUrl asks that name's public profile for a picture address, and LoadAvatars fetches
 * the picture of each distinct name into one process-wide map guarded by a mutex. A load first
 * empties the map, builds its results in a local map and moves them in at the end. AvatarBytes,
 * which copies under the lock, therefore sees either an empty map or a whole load, never a
 * half-filled one.
 */
#include "arcade/avatars.h"

#include <mutex>
#include <set>

#include "base/json_members.h"
#include "config/config.h"
#include "net/fetch.h"
#include "relay/fields.h"

namespace arcade {
namespace {

struct AvatarMap {
    std::mutex mutex;
    std::map<std::string, std::string> bytes;
};

// A function-local static, built on first use and shared by every caller.
AvatarMap& TheAvatars() {
    static AvatarMap avatars;
    return avatars;
}

bool IsHttps(const std::string& text) { return text.rfind("https://", 0) == 0; }

}  // namespace

std::string AvatarKey(const BoardEntry& entry) {
    std::string key = entry.handle.empty() ? entry.paymail : entry.handle;
    // "alice@host" gives "alice"; with no "@", find returns npos and substr keeps the whole text.
    key = key.substr(0, key.find('@'));
    return key.empty() ? entry.payAddr : key;
}

std::string AvatarUrl(const std::string& key) {
    if (key.empty() || key[0] == '1' || !relay::IsHandleName(key)) return {};
    const config::Config& config = config::GetConfig();
    const std::optional<nlohmann::json> profile =
        net::FetchJson(config::PlatformUrl("/api/bsvalias/public-profile/" + key + "@" + config.paymailDomain));
    if (!profile) return {};
    const std::string avatar = base::StringMember(*profile, "avatar");
    if (IsHttps(avatar)) return avatar;
    std::string ord = base::StringMember(*profile, "ord");
    if (ord.empty()) ord = base::StringMember(*profile, "origin");
    if (ord.empty()) return {};
    // An https ord is used as it stands; any other id is appended to the configured ordinals
    // content base.
    return IsHttps(ord) ? ord : config.ordinalsContentBase + ord;
}

void LoadAvatars(const std::vector<BoardEntry>& entries) {
    AvatarMap& avatars = TheAvatars();
    {
        std::lock_guard<std::mutex> lock(avatars.mutex);
        avatars.bytes.clear();
    }
    std::map<std::string, std::string> loaded;
    std::set<std::string> tried;  // a name that failed once is not asked again in the same load
    for (const BoardEntry& entry : entries) {
        const std::string key = AvatarKey(entry);
        // insert reports false for a repeat, so each key is tried at most once per load, whether
        // it succeeded or not.
        if (key.empty() || !tried.insert(key).second) continue;
        const std::string url = AvatarUrl(key);
        if (url.empty()) continue;
        std::optional<std::string> body = net::FetchText(url, net::kAvatarReplyLimit);
        // A reply shorter than kMinAvatarBytes is dropped, and the key then has no bytes in the
        // map.
        if (body && body->size() >= kMinAvatarBytes) loaded[key] = std::move(*body);
    }
    std::lock_guard<std::mutex> lock(avatars.mutex);
    avatars.bytes = std::move(loaded);
}

std::map<std::string, std::string> AvatarBytes() {
    std::lock_guard<std::mutex> lock(TheAvatars().mutex);
    return TheAvatars().bytes;
}

}  // namespace arcade
