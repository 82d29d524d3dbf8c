/*
 * Finds and reads the documentation files, and trims drawn lines into a picture spliced into the
 * README text in memory; nothing here writes to disk.
 */
#include "fakes/docs_pictures.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace keylark::fakes {

std::filesystem::path docsFolder() {
    // Three steps up from tests/fakes/docs_pictures.cpp is the root, so moving this file breaks
    // the path.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs";
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writingDocs() {
    const char* write = std::getenv("KEYLARK_WRITE_DOCS");
    return write != nullptr && std::string_view(write) == "1";
}

std::string readmePicture(const std::string& lines) {
    std::string picture;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // On an all-blank line the search gives npos, and npos + 1 wraps to 0, erasing everything.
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
    // The marker must include the opening fence, or that fence would be taken for the closing one.
    std::size_t end = readme.find("```", start);
    if (end == std::string::npos) return {};
    return readme.substr(0, start) + picture + readme.substr(end);
}

}  // namespace keylark::fakes
