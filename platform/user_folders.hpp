// The user's folders as the XDG base directory rule places them: the state
// (the history), the settings and the cache each under its own variable when
// that is an absolute path, else under the user's home. The home is $HOME
// when it is an absolute path; the password database's entry is asked only
// when HOME is unset, empty or relative. (Drive c: of the drill keeps its own
// rule, the password database alone; see disk_files.hpp.)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keylark {

// The user's home from the value of HOME (null when unset) and, only when
// that is no absolute path, from passwordHome; none when neither has one.
std::optional<std::string> userHome(const char* homeVariable,
                                    const std::function<std::optional<std::string>()>& passwordHome);
// The same from this process's environment and the password database.
std::optional<std::string> userHome();

// A base folder from the value of its variable (null when unset) when that
// is an absolute path, else home/underHome; none without either.
std::optional<std::string> baseFolder(const char* variable, const std::optional<std::string>& home,
                                      std::string_view underHome);

// This process's base folders: $XDG_STATE_HOME or ~/.local/state,
// $XDG_CONFIG_HOME or ~/.config, $XDG_CACHE_HOME or ~/.cache.
std::optional<std::string> stateFolder();
std::optional<std::string> configFolder();
std::optional<std::string> cacheFolder();

}  // namespace keylark
