// write_screen_picture: redraws the README's picture of keylark in the middle
// of a drill (make docs). Given the source folder, it writes docs/screen.svg
// and docs/screen.txt and replaces the picture block of README.md, all from
// the program's own screen on the fake platform.
//
//     write_screen_picture SOURCE_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screen_picture.hpp"

namespace {

using namespace keylark::docs;

// The whole content of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes text to path; false, with a message, when it cannot.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (out.flush()) return true;
    std::fprintf(stderr, "write_screen_picture: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_screen_picture SOURCE_FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path source = argv[1];
    std::optional<Grid> grid = drillInProgress();
    if (!grid) {
        std::fputs("write_screen_picture: the drill ended before its picture was taken\n", stderr);
        return 1;
    }
    const std::string lines = screenText(*grid);
    const std::filesystem::path readmePath = source / "README.md";
    const std::string readme = readmeWithPicture(fileText(readmePath), readmePicture(lines));
    if (readme.empty()) {
        std::fprintf(stderr, "write_screen_picture: %s has no picture block\n", readmePath.c_str());
        return 1;
    }
    bool written = writeFile(source / "docs" / "screen.svg", screenSvg(*grid)) &&
                   writeFile(source / "docs" / "screen.txt", lines) && writeFile(readmePath, readme);
    return written ? 0 : 1;
}
