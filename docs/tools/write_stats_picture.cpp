// write_stats_picture: redraws the pictures of the progress report (make
// docs). Given the source folder, it writes docs/stats.txt and the report's
// other forms beside its tests, and replaces the report's block in
// README.md, all from the sample history as keylark --stats reads it.
//
//     write_stats_picture SOURCE_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "progress/report.hpp"
#include "readme_block.hpp"
#include "stats_picture.hpp"

using namespace keylark;
using namespace keylark::docs;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_stats_picture SOURCE_FOLDER\n", stderr);
        return 2;
    }
    constexpr std::string_view tool = "write_stats_picture";
    const std::filesystem::path source = argv[1];
    const ProgressReport report = sampleProgressReport();
    bool written = true;
    for (const StatsPicture& picture : statsPictures) {
        const std::filesystem::path path = source / picture.path;
        std::filesystem::create_directories(path.parent_path());
        written = writeFile(path, reportText(report, picture.style), tool) && written;
    }
    const std::filesystem::path readmePath = source / "README.md";
    const std::string readme = readmeWithPicture(fileText(readmePath), statsReadmeMarker,
                                                 readmePicture(reportText(report, statsPictures[0].style)));
    if (readme.empty()) {
        std::fprintf(stderr, "write_stats_picture: %s has no stats picture block\n", readmePath.c_str());
        return 1;
    }
    return written && writeFile(readmePath, readme, tool) ? 0 : 1;
}
