/*
 * Finds the user's base folders from environment variables, falling back on the home folder.
 * processFolder reads the environment and passes the values to baseFolder, which decides from its
 * arguments alone. Relative, empty and unset values all count as absent.
 */
#include "platform/user_folders.hpp"

#include <cstdlib>

#include "platform/disk_files.hpp"

namespace keylark {
namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A base folder of this process, its home looked up only when needed.
std::optional<std::string> processFolder(const char* variable, std::string_view underHome) {
    const char* value = std::getenv(variable);
    // Returning here keeps userHome from running: as an argument of baseFolder it would be
    // evaluated even when the variable settles the matter.
    if (isAbsolute(value)) return std::string(value);
    return baseFolder(value, userHome(), underHome);
}

}  // namespace

std::optional<std::string> userHome(const char* homeVariable,
                                    const std::function<std::optional<std::string>()>& passwordHome) {
    if (isAbsolute(homeVariable)) return std::string(homeVariable);
    return passwordHome();
}

std::optional<std::string> userHome() { return userHome(std::getenv("HOME"), homeFolder); }

std::optional<std::string> baseFolder(const char* variable, const std::optional<std::string>& home,
                                      std::string_view underHome) {
    if (isAbsolute(variable)) return std::string(variable);
    if (!home) return std::nullopt;
    // Trailing slashes go, so "/home/user/" gives "/home/user/.config", and a home of "/" shrinks
    // to nothing and gives "/.config".
    std::string folder = *home;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/" + std::string(underHome);
}

std::optional<std::string> stateFolder() { return processFolder("XDG_STATE_HOME", ".local/state"); }
std::optional<std::string> configFolder() { return processFolder("XDG_CONFIG_HOME", ".config"); }
std::optional<std::string> cacheFolder() { return processFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace keylark
