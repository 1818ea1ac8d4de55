/*
 * Chooses the per-user data folder from environment variables, falling back to the account's home
 * folder.
 */
#include "data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // When HOME is unset or empty, the password entry of the real user ID is used; /tmp is used
    // when even that fails.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

}  // namespace

std::string DataFolderPath() {
    std::string base = Env("LOCALAPPDATA");
    if (base.empty()) base = Env("XDG_DATA_HOME");
    if (base.empty()) base = HomeFolder() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Trailing slashes were cut above, so "/data/" joins without a doubled slash.
    return base + "/Orbweave";
}

}  // namespace platform
