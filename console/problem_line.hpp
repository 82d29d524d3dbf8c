// The one form of the program's messages on standard error: "keylark: ",
// what went wrong, and a line end.
#pragma once

#include <string>
#include <string_view>

namespace keylark {

inline constexpr std::string_view programName = "keylark";

// "keylark: problem\n".
std::string problemLine(std::string_view problem);
// "keylark: what: problem\n", for a problem of a file or an argument.
std::string problemLine(std::string_view what, std::string_view problem);

}  // namespace keylark
