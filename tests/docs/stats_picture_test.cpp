// The pictures of the progress report (docs/tools): docs/stats.txt, the
// README's block and the report's other forms must be what the program
// prints for the sample history, every line within its width.
#include <gtest/gtest.h>

#include <sstream>

#include "progress/report.hpp"
#include "readme_block.hpp"
#include "stats_picture.hpp"

namespace keylark::docs {
namespace {

std::filesystem::path sourceFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

TEST(StatsPicture, PicturesAreWhatTheProgramPrints) {
    const ProgressReport report = sampleProgressReport();
    for (const StatsPicture& picture : statsPictures) {
        SCOPED_TRACE(picture.path);
        const std::string text = reportText(report, picture.style);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(textColumns(line), picture.style.width) << line;
        EXPECT_EQ(fileText(sourceFolder() / picture.path), text) << "out of date: run make docs";
    }
    const std::filesystem::path readmePath = sourceFolder() / "README.md";
    const std::string readme = readmeWithPicture(fileText(readmePath), statsReadmeMarker,
                                                 readmePicture(reportText(report, statsPictures[0].style)));
    ASSERT_FALSE(readme.empty()) << readmePath << " has no stats picture block";
    EXPECT_EQ(fileText(readmePath), readme) << "the README's report is out of date: run make docs";
}

}  // namespace
}  // namespace keylark::docs
