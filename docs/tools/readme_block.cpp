/*
 * Works on whole files held as strings: a picture's lines are trimmed, then spliced into the
 * README text between a marker and the next code fence.
 */
#include "readme_block.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace keylark::docs {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFile(const std::filesystem::path& path, const std::string& text, std::string_view tool) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed write may only show once the buffer is flushed; the destructor would hide it.
    if (out.flush()) return true;
    std::fprintf(stderr, "%.*s: cannot write %s\n", static_cast<int>(tool.size()), tool.data(), path.c_str());
    return false;
}

std::string readmePicture(const std::string& lines) {
    std::string picture;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // On a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        picture += line + "\n";
    }
    while (picture.size() >= 2 && picture.ends_with("\n\n")) picture.pop_back();
    return picture;
}

std::string readmeWithPicture(const std::string& readme, std::string_view marker, const std::string& picture) {
    std::size_t start = readme.find(marker);
    if (start == std::string::npos) return {};
    start += marker.size();
    // The tools' markers include the opening fence, so searching past the marker finds the closing
    // one, which stays.
    std::size_t end = readme.find("```", start);
    if (end == std::string::npos) return {};
    return readme.substr(0, start) + picture + readme.substr(end);
}

}  // namespace keylark::docs
