#include "real_world.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "history/history_access.hpp"
#include "platform/disk_files.hpp"
#include "platform/terminal_session.hpp"

namespace keylark {

namespace {

bool writeStandardOutput(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

std::string flushStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return std::strerror(errno);
    return "";
}

OutputSurroundings standardOutputSurroundings() {
    OutputSurroundings surroundings;
    surroundings.terminal = standardOutputIsTerminal();
    surroundings.terminalWidth = standardOutputWidth();
    surroundings.columns = std::getenv("COLUMNS");
    surroundings.term = std::getenv("TERM");
    surroundings.noColor = std::getenv("NO_COLOR");
    surroundings.utf8Locale = localeIsUtf8();
    return surroundings;
}

// A world over the real files at places, with the given history.
World worldWith(const WorldPlaces& places, HistoryAccess history) {
    World world{filesOnlyDevices(diskFiles()),
                {},
                std::move(history),
                standardOutputSurroundings(),
                {writeStandardOutput, flushStandardOutput},
                localToday(),
                places.bundledFolder,
                places.wordList,
                places.temporaryFolder};
    world.host.folderEntries = folderEntries;
    world.host.absolutePath = absolutePath;
    world.host.writeNewFile = writeNewFile;
    world.host.removeFile = removeFile;
    return world;
}

}  // namespace

World worldAt(const WorldPlaces& places) { return worldWith(places, historyAccess(places.history)); }

World realWorld() {
    WorldPlaces places;
    places.bundledFolder = driveFolder('d');
    places.temporaryFolder = temporaryFolder();
    // The history's place is looked for when it is first used, and the home
    // folder only when the state folder variable does not name the place.
    const char* variable = std::getenv("XDG_STATE_HOME");
    std::optional<std::string> stateHome = variable ? std::optional<std::string>(variable) : std::nullopt;
    return worldWith(places, historyFoundWhenUsed([stateHome] {
                         const char* folder = stateHome ? stateHome->c_str() : nullptr;
                         HistoryPath place = historyPathFrom(folder, std::nullopt);
                         return place.ok() ? place : historyPathFrom(folder, homeFolder());
                     }));
}

}  // namespace keylark
