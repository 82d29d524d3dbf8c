// The settings file found and read: its place under the user's config
// folder (FOLDER/keylark/keylark.conf, the folder by the XDG rule from
// platform/user_folders.hpp) and its text read through the devices' files,
// as the course and the word list are, into what progress/settings_file.hpp
// makes of it. keylark never writes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/devices.hpp"
#include "progress/settings_file.hpp"

namespace keylark {

// A settings file larger than this is no settings file: it is not read.
inline constexpr std::size_t largestSettingsFile = std::size_t{64} * 1024;

// The settings file's path under a config folder; none without a folder.
std::optional<std::string> settingsPathIn(const std::optional<std::string>& configFolder);

// The settings file at path, read and parsed: NoPlace without a path;
// Missing, with nothing to say, when there is no file (or no folder) there;
// Unreadable, with its one message, when what is there does not open (a
// folder, a FIFO: opening never waits) or read, or is larger than
// largestSettingsFile.
SettingsFile readSettingsFile(Devices& files, const std::optional<std::string>& path);

}  // namespace keylark
