// Terminfo entries for tests and benchmarks that need no terminal: an
// installed terminal type, or one described only by the test and compiled
// with tic into a folder of its own. Each is loaded for /dev/null.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fakes/temp_folder.hpp"
#include "platform/terminfo.hpp"

namespace keylark::fakes {

// The capabilities of a terminal type of the given size, as runOnTerminal
// reads them; none, with the reason in error, when the type is unknown.
inline std::optional<TerminalCapabilities> capabilitiesFor(const std::string& term, std::string& error,
                                                           int rows = areaRows, int columns = areaColumns,
                                                           bool utf8 = true) {
    int devNull = open("/dev/null", O_RDWR);
    bool loaded = loadTerminfo(term.c_str(), devNull, error);
    close(devNull);
    if (!loaded) return std::nullopt;
    return readCapabilities(rows, columns, utf8);
}

// The capabilities of a terminal described only by entry (the lines after
// its name); none when tic is missing or refuses the entry.
inline std::optional<TerminalCapabilities> capabilitiesForEntry(const std::string& name, const std::string& entry,
                                                                int rows = areaRows) {
    TempFolder folder;
    auto source = folder.write(name + ".src", name + "|terminal for the encoder tests,\n" + entry + "\n");
    std::string command = "tic -o '" + folder.path.string() + "' '" + source.string() + "' 2>/dev/null";
    std::optional<TerminalCapabilities> capabilities;
    if (std::system(command.c_str()) == 0) {
        setenv("TERMINFO", folder.path.c_str(), 1);
        std::string error;
        capabilities = capabilitiesFor(name, error, rows);
        unsetenv("TERMINFO");
    }
    return capabilities;
}

// Terminal bytes shown readably in failure messages: ESC as \E, the other
// control codes as ^ and a letter.
inline std::string visibleBytes(const std::string& bytes) {
    std::string shown;
    for (unsigned char byte : bytes) {
        if (byte == 0x1B)
            shown += "\\E";
        else if (byte < 32)
            shown += "^" + std::string(1, static_cast<char>(byte + 64));
        else
            shown += static_cast<char>(byte);
    }
    return shown;
}

}  // namespace keylark::fakes
