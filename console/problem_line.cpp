#include "console/problem_line.hpp"

namespace keylark {

std::string problemLine(std::string_view problem) {
    std::string line(programName);
    line += ": ";
    line += problem;
    line += '\n';
    return line;
}

std::string problemLine(std::string_view what, std::string_view problem) {
    return problemLine(std::string(what) + ": " + std::string(problem));
}

}  // namespace keylark
