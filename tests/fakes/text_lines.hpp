// The program's texts taken apart as the tests read them: line by line, and
// without their color (SGR) sequences.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace keylark::fakes {

// The lines of text, each without its line feed.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without its SGR sequences; one left unended ends the text.
inline std::string withoutColor(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            i = text.find('m', i);
            if (i == std::string::npos) break;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace keylark::fakes
