#include "real_world.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "history/history_access.hpp"
#include "platform/disk_files.hpp"
#include "platform/terminal_session.hpp"
#include "platform/terminfo.hpp"
#include "platform/text_to_ascii.hpp"
#include "platform/user_folders.hpp"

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
    surroundings.terminalColors = [term = surroundings.term] { return terminfoColors(term); };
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
                places.temporaryFolder,
                {}};
    world.host.folderEntries = folderEntries;
    world.host.absolutePath = absolutePath;
    world.host.writeNewFile = writeNewFile;
    world.host.removeFile = removeFile;
    world.textToAscii = [](std::string_view bytes, std::string& problem) {
        AsciiConversion conversion = textToAscii(bytes);
        problem = conversion.error;
        return conversion.form;
    };
    return world;
}

WorldPlaces realPlaces() {
    WorldPlaces places;
    places.history = historyPathFrom(std::getenv("XDG_STATE_HOME"), userHome());
    places.bundledFolder = driveFolder('d');
    places.temporaryFolder = temporaryFolder();
    return places;
}

World realWorld() { return worldAt(realPlaces()); }

}  // namespace keylark
