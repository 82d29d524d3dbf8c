// The settings file on disk: where it lives, by the XDG rule
// ($XDG_CONFIG_HOME/keylark/keylark.conf, else
// ~/.config/keylark/keylark.conf), and reading it into what
// progress/settings_file.hpp makes of it. keylark never writes it.
#pragma once

#include <optional>
#include <string>

#include "progress/settings_file.hpp"

namespace keylark {

// A settings file larger than this is no settings file: it is not read.
inline constexpr std::size_t largestSettingsFile = 64 * 1024;

// Where this process's settings file lives; none without a home folder.
std::optional<std::string> settingsPath();

// The settings file at path, read and parsed. No file there is Missing and
// says nothing; one that cannot be read (not a regular file, unreadable,
// larger than largestSettingsFile) is Unreadable with its one message.
// Opening never blocks, even on a FIFO.
SettingsFile readSettingsFile(const std::string& path);
// The same at settingsPath(), or NoPlace.
SettingsFile readSettingsFile();

}  // namespace keylark
