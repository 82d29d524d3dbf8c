/*
 * Locates the settings file under the config folder and turns what is found there, or the lack of
 * it, into a SettingsFile whose state tells the cases apart.
 */
#include "commands/settings_read.hpp"

#include "commands/file_text.hpp"
#include "console/console.hpp"

namespace keylark {

std::optional<std::string> settingsPathIn(const std::optional<std::string>& configFolder) {
    if (!configFolder) return std::nullopt;
    return *configFolder + "/keylark/keylark.conf";
}

SettingsFile readSettingsFile(Devices& files, const std::optional<std::string>& path) {
    SettingsFile file;
    if (!path) {
        file.state = SettingsFileState::NoPlace;
        return file;
    }
    Console console(files);
    std::string text;
    const std::string problem = readWholeFile(console, *path, text, largestSettingsFile);
    // The files' own words for nothing there, as the drill reports them.
    if (problem == "File not found" || problem == "Path not found") {
        file.path = *path;
        file.state = SettingsFileState::Missing;
        return file;
    }
    // Must come after the test for a missing file, which also arrives as a problem text and would
    // otherwise be reported as unreadable.
    if (!problem.empty()) return unreadableSettingsFile(*path, problem);
    return parseSettingsFile(*path, text);
}

}  // namespace keylark
