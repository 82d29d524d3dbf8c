// The ways control leaves the program's flow for good.
#pragma once

#include <stdexcept>
#include <string>

namespace keylark {

// An error that ends the program through the fatal stop, carrying the message
// it shows, such as "Illegal function call" or "File not found".
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";

// Thrown by endProgram once the console is restored: the program is over and
// the process exits with this status. Only the top of the driver catches it.
struct ProgramEnd {
    int exitStatus = 0;
};

}  // namespace keylark
