// The real binary run as a script would run it: in a session of its own,
// so without a controlling terminal, standard input from /dev/null and both
// outputs caught in files.
#pragma once

#include <string>
#include <vector>

namespace keylark::e2e {

struct PrintedRun {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string standardOutput;
    std::string standardError;
};

// Runs the program at binaryPath with arguments; environment holds more
// NAME=value entries, which replace those of the same name.
PrintedRun runWithoutTerminal(const std::string& binaryPath, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment = {});

}  // namespace keylark::e2e
