// The progress report as the learner sees it, drawn from the sample history
// in a real SQLite file: the ASCII and the UTF-8 forms at three widths are
// kept as text pictures beside the tests, and the UTF-8 form at 80 columns is
// docs/stats.txt, shown in the README. make docs (KEYLARK_WRITE_DOCS=1)
// redraws them; otherwise the tests check they are what the program prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "fakes/docs_pictures.hpp"
#include "fakes/history_fixture.hpp"
#include "platform/history_query.hpp"
#include "progress/report.hpp"

namespace keylark {
namespace {

ProgressReport sampleReport() {
    fakes::TemporaryFolder folder;
    const auto path = folder.path / "history.sqlite3";
    fakes::writeHistory(path, fakes::sampleHistory());
    HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    EXPECT_EQ(read.status, HistoryStatus::Read) << read.error;
    return read.report;
}

const ProgressReport& sample() {
    static const ProgressReport report = sampleReport();
    return report;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without its SGR sequences.
std::string withoutColour(const std::string& text) {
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

struct PictureCase {
    const char* name;
    bool utf8;
    int width;
};

class ReportPicture : public testing::TestWithParam<PictureCase> {};

// The picture's file: docs/stats.txt for the README's form, else beside the tests.
std::filesystem::path picturePath(const PictureCase& form) {
    if (form.utf8 && form.width == 80) return fakes::docsFolder() / "stats.txt";
    return std::filesystem::path(__FILE__).parent_path() / "pictures" /
           (std::string(form.utf8 ? "utf8-" : "ascii-") + std::to_string(form.width) + ".txt");
}

TEST_P(ReportPicture, MatchesTheCheckedInPicture) {
    const PictureCase& form = GetParam();
    const std::string text = reportText(sample(), ReportStyle{form.width, false, form.utf8});
    for (const std::string& line : linesOf(text)) EXPECT_LE(textColumns(line), form.width) << line;
    const auto path = picturePath(form);
    if (fakes::writingDocs()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(fakes::fileText(path), text) << path << " is out of date: run make docs";
}

INSTANTIATE_TEST_SUITE_P(Forms, ReportPicture,
                         testing::Values(PictureCase{"Ascii60", false, 60}, PictureCase{"Ascii80", false, 80},
                                         PictureCase{"Ascii120", false, 120}, PictureCase{"Utf8At60", true, 60},
                                         PictureCase{"Utf8At80", true, 80}, PictureCase{"Utf8At120", true, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportPicture, ReadmeShowsTheUtf8Report) {
    constexpr std::string_view marker = "<!-- stats picture: make docs -->\n```text\n";
    const auto readmePath = fakes::docsFolder().parent_path() / "README.md";
    const std::string text = reportText(sample(), ReportStyle{80, false, true});
    const std::string readme = fakes::readmeWithPicture(fakes::fileText(readmePath), marker, fakes::readmePicture(text));
    ASSERT_FALSE(readme.empty()) << readmePath << " has no stats picture block";
    if (fakes::writingDocs()) std::ofstream(readmePath, std::ios::binary) << readme;
    EXPECT_EQ(fakes::fileText(readmePath), readme) << "the README's report is out of date: run make docs";
}

// Every form at every width keeps within the width (the narrowest layout
// within its own), and ASCII means ASCII.
TEST(ReportPicture, EveryLineFitsItsWidth) {
    for (int width : {20, 59, 60, 61, 72, 75, 76, 79, 80, 81, 100, 119, 120, 121, 200}) {
        for (int form = 0; form < 4; ++form) {
            const ReportStyle style{width, (form & 1) != 0, (form & 2) != 0};
            SCOPED_TRACE(testing::Message() << "width " << width << " colour " << style.colour << " utf8 " << style.utf8);
            const std::string text = reportText(sample(), style);
            for (const std::string& line : linesOf(text))
                EXPECT_LE(textColumns(line), std::max(width, narrowestReport)) << line;
            if (!style.utf8) {
                for (char c : withoutColour(text)) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
            }
            EXPECT_EQ(text.find('\x1b') != std::string::npos, style.colour);
        }
    }
}

// Colour adds to the text and takes nothing away: the charts and tables read
// the same without it; only the keys show their level by colour instead of
// shade characters.
TEST(ReportPicture, ColourChangesOnlyTheKeysShading) {
    const std::vector<std::string> plain = linesOf(reportText(sample(), ReportStyle{80, false, true}));
    const std::string colouredText = reportText(sample(), ReportStyle{80, true, true});
    const std::vector<std::string> coloured = linesOf(withoutColour(colouredText));
    ASSERT_EQ(plain.size(), coloured.size());
    const auto keysFirst = std::find(plain.begin(), plain.end(), "Keys by miss rate, the last 22 runs") - plain.begin();
    const auto keysEnd = std::find(plain.begin(), plain.end(), "Most frequent confusions") - plain.begin();
    int differing = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != coloured[i]) {
            ++differing;
            EXPECT_GT(std::ptrdiff_t(i), keysFirst) << plain[i];
            EXPECT_LT(std::ptrdiff_t(i), keysEnd) << plain[i];
        }
    EXPECT_GE(differing, 5) << "the five rows of keys and the legend";
    // t is missed far more often than one in ten: white on red.
    EXPECT_NE(colouredText.find("\x1b[97;41m t \x1b[0m"), std::string::npos);
}

}  // namespace
}  // namespace keylark
