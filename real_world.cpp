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

}  // namespace

World worldAt(const WorldPlaces& places) {
    World world{filesOnlyDevices(diskFiles()),
                {},
                historyAccess(places.history),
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

World realWorld() {
    WorldPlaces places;
    places.history = historyPathFrom(std::getenv("XDG_STATE_HOME"), homeFolder());
    places.bundledFolder = driveFolder('d');
    places.temporaryFolder = temporaryFolder();
    return worldAt(places);
}

}  // namespace keylark
