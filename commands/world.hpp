// What the commands need from the world, as small records of procedures and
// values. main fills them from platform/ and history/ for the user's own
// surroundings; the tests fill them from the same over temporary folders and
// a temporary history. The commands themselves touch nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.hpp"
#include "progress/history_reads.hpp"

namespace keylark {

// What the report's style is chosen by: whether standard output is a
// terminal and its width (0 when it tells none), and the variables COLUMNS,
// TERM and NO_COLOR (null when unset) and the locale's name.
struct OutputSurroundings {
    bool terminal = false;
    int terminalWidth = 0;
    const char* columns = nullptr;
    const char* term = nullptr;
    const char* noColor = nullptr;
    bool utf8Locale = false;
};

// Standard output for a command that writes as it goes (the export of every
// run), so that a long history never sits whole in memory.
struct OutputStream {
    // Writes text; false when it could not (a full disk, a closed pipe).
    std::function<bool(std::string_view text)> write;
    // Sends what is held back; why it could not, or empty.
    std::function<std::string()> flush;
};

// The host's files beyond reading them, which goes through the files of the
// devices record.
struct HostFiles {
    // The names of the entries of a folder; none when it cannot be read.
    std::function<std::vector<std::string>(const std::string& folder)> folderEntries;
    // A path as the file system names it from its root, without "." and ".."
    // steps; empty when the working folder is unknown.
    std::function<std::string(const std::string& path)> absolutePath;
    // Writes text in a new file whose path is the template with its six X
    // before the suffix replaced: the path, or empty with the file system's
    // reason in problem.
    std::function<std::string(const std::string& pathTemplate, std::size_t suffixLength, std::string_view text,
                              std::string& problem)>
        writeNewFile;
    std::function<void(const std::string& path)> removeFile;
};

struct World {
    // The devices record with its files only: lesson files, the course and
    // the word list are all read through it.
    Devices files;
    HostFiles host;
    HistoryAccess history;
    OutputSurroundings output;
    OutputStream standardOutput;
    std::string today;  // the local date, "2024-12-24"
    // The folder of the bundled lesson (drive d:), with the course in its
    // course/ folder; none when it has no place.
    std::optional<std::string> bundledFolder;
    // The word list the weak-key lesson takes its words from, and the folder
    // its lesson file is written in.
    std::string wordList = "/usr/share/dict/words";
    std::string temporaryFolder = "/tmp";
};

}  // namespace keylark
