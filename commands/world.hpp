// What the commands need from the world, as small records of procedures and
// values. main fills them from platform/ and history/ for the user's own
// surroundings; the tests fill them from the same over temporary folders and
// a temporary history. The commands themselves touch nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ascii_form.hpp"
#include "console/devices.hpp"
#include "progress/history_reads.hpp"
#include "progress/keyboard_layout.hpp"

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
    // How many colours the terminal type's terminfo entry names (0: none,
    // or an unknown type); asked only when the report may be in colour.
    std::function<int()> terminalColors;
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

// A keyboard layout compiled by its xkb name ("us(dvorak)"), as the
// commands take it: its keys, the line that tells the characters left out
// (empty when none was), or why there is no such layout (a phrase to follow
// "keylark: --layout=NAME: ").
struct LayoutReading {
    KeyboardLayout layout;
    std::string leftOut;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The layouts and variants the system has, by name ("us(dvorak)") with the
// description its registry gives, in the order --layouts lists them.
struct LayoutListing {
    std::vector<std::pair<std::string, std::string>> layouts;
    std::string error;
};

// One file of a generated course, by its name in the course folder.
struct CourseFileText {
    std::string name;
    std::string bytes;
};

// The system's keyboard layouts and the cache where their courses are kept.
// The procedures load the keymap libraries on their first call only, so a
// command that never calls them never maps those.
struct Layouts {
    std::function<LayoutReading(const std::string& name, bool unicode)> read;
    std::function<LayoutListing()> list;
    // The folder of the course kept for a layout at the generator's version,
    // if there is one.
    std::function<std::optional<std::string>(const std::string& name)> keptCourse;
    // Keeps a generated course: its folder, or why it could not be kept in
    // problem (empty folder).
    std::function<std::string(const std::string& name, const std::vector<CourseFileText>& files, std::string& problem)>
        keepCourse;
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
    // The ASCII form of a text through the platform's converter; the reason
    // in problem (such as "no C.UTF-8 locale") when it could make none.
    std::function<AsciiForm(std::string_view bytes, std::string& problem)> textToAscii;
    // The settings file's path (keylark.conf under the config folder); none
    // when there is no folder for it.
    std::optional<std::string> settingsPath;
    Layouts layouts;
};

}  // namespace keylark
