// write_screen_picture: redraws the README's picture of keylark in the middle
// of a drill (make docs). Given the source folder, it writes docs/screen.svg
// and docs/screen.txt and replaces the picture block of README.md, all from
// the program's own screen on the fake devices.
//
//     write_screen_picture SOURCE_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "readme_block.hpp"
#include "screen_picture.hpp"

using namespace keylark::docs;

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
    const std::string readme = readmeWithPicture(fileText(readmePath), readmeMarker, readmePicture(lines));
    if (readme.empty()) {
        std::fprintf(stderr, "write_screen_picture: %s has no picture block\n", readmePath.c_str());
        return 1;
    }
    constexpr std::string_view tool = "write_screen_picture";
    bool written = writeFile(source / "docs" / "screen.svg", screenSvg(*grid), tool) &&
        writeFile(source / "docs" / "screen.txt", lines, tool) && writeFile(readmePath, readme, tool);
    return written ? 0 : 1;
}
