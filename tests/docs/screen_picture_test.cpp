// The README's picture of the drill (docs/tools): the checked-in pictures
// must be what the program draws, and each cell must become the text and
// rectangles of its colors.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "readme_block.hpp"
#include "screen_picture.hpp"

namespace keylark::docs {
namespace {

// The path climbs from tests/docs through tests to the folder that holds README.md and docs.
// Moving this file to another depth needs another count of parent_path calls.
std::filesystem::path sourceFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

TEST(ScreenPicture, DocsShowTheDrillAsTheProgramDrawsIt) {
    // A run that ended early gives no grid, so the assert has to come before the dereference.
    std::optional<Grid> drawn = drillInProgress();
    ASSERT_TRUE(drawn) << "the run ended before ESC";
    const Grid& grid = *drawn;
    // The picture must show what the README says it shows.
    std::string lines = screenText(grid);
    EXPECT_NE(lines.find("TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("The quick brown fox jumps over the lazy dog."), std::string::npos) << lines;
    EXPECT_NE(lines.find("The quixk brown fox ju_"), std::string::npos) << lines;
    std::string typedRow = fakes::rowText(grid, 16);
    // Counted from the T, offset 7 is the x typed in place of c. rowText counts rows from 1 and
    // the grid from 0, so row 16 here is grid[15] below.
    std::size_t wrongColumn = typedRow.find("The quixk") + 7;  // 0-based
    ASSERT_LT(wrongColumn, 80u) << typedRow;
    EXPECT_EQ(grid[15][wrongColumn].attribute, 0xF0) << "the wrong key of the second line";
    EXPECT_EQ(grid[15][wrongColumn - 1].attribute, 0x0F) << "a right key before it";
    EXPECT_NE(lines.find("97.56 %"), std::string::npos) << "one wrong key in 41, row 22";

    const std::filesystem::path svgPath = sourceFolder() / "docs" / "screen.svg";
    const std::filesystem::path textPath = sourceFolder() / "docs" / "screen.txt";
    const std::filesystem::path readmePath = sourceFolder() / "README.md";
    // An empty result means the marked block is missing, which the assert keeps apart from a
    // picture that is merely stale.
    const std::string readme = readmeWithPicture(fileText(readmePath), readmeMarker, readmePicture(lines));
    ASSERT_FALSE(readme.empty()) << readmePath << " has no picture block";
    EXPECT_EQ(fileText(svgPath), screenSvg(grid)) << svgPath << " is out of date: run make docs";
    EXPECT_EQ(fileText(textPath), lines) << textPath << " is out of date: run make docs";
    EXPECT_EQ(fileText(readmePath), readme) << "the README's picture is out of date: run make docs";
}

// A cell is 9 by 16 units, so row 2, column 3 has its corner at x = 2 * 9 = 18, y = 16, and its
// text baseline at 16 + 12 = 28.
struct CellCase {
    const char* name;
    std::string characters;  // written from row 2, column 3
    std::uint8_t attribute;
    std::string text;  // the picture's text of the row, or none
    // Stored without its end: the test appends the shape-rendering attribute and closes the
    // element.
    std::string rectangle;  // the picture's rectangle of the row, or none
};

TEST(ScreenPicture, CellsBecomeTextAndRectanglesInThePcPalette) {
    // The attribute's low four bits choose the text color, the next three the rectangle's. Bit 7
    // is blink, so 0xF0 has the same #AAAAAA background as 0x70. A black background needs no
    // rectangle, and a blank ends a text element: in "a b" the b starts a new one at 4 * 9 = 36.
    const CellCase cases[] = {
        {"NormalRunIsOneText", "ab", 0x07, "<text x=\"18 27\" y=\"28\" fill=\"#AAAAAA\">ab</text>", ""},
        {"BrightForeground", "k", 0x0F, "<text x=\"18\" y=\"28\" fill=\"#FFFFFF\">k</text>", ""},
        {"BlinkingReverseShowsItsOwnColors", "x", 0xF0, "<text x=\"18\" y=\"28\" fill=\"#000000\">x</text>",
         "<rect x=\"18\" y=\"16\" width=\"9\" height=\"16\" fill=\"#AAAAAA\""},
        {"BlanksMakeOnlyTheBackground", "   ", 0x70, "",
         "<rect x=\"18\" y=\"16\" width=\"27\" height=\"16\" fill=\"#AAAAAA\""},
        {"BlankSplitsTheText", "a b", 0x0E,
         "<text x=\"18\" y=\"28\" fill=\"#FFFF55\">a</text>\n"
         "<text x=\"36\" y=\"28\" fill=\"#FFFF55\">b</text>",
         ""},
        {"EnterGlyphInUnicode", "\x11\xC4\xD9", 0x07,
         "<text x=\"18 27 36\" y=\"28\" fill=\"#AAAAAA\">\u25C4\u2500\u2518</text>", ""},
        {"MarkupIsEscaped", "<&>", 0x02, "<text x=\"18 27 36\" y=\"28\" fill=\"#00AA00\">&lt;&amp;&gt;</text>", ""},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid{};
        // Where char is signed, 0xC4 is negative; the cast gives it back as 196.
        for (std::size_t i = 0; i < c.characters.size(); ++i)
            grid[1][2 + i] = Cell{static_cast<std::uint8_t>(c.characters[i]), c.attribute};
        std::string svg = screenSvg(grid);
        // The ground, then only what the row needs.
        std::string expected = "<rect width=\"720\" height=\"400\" fill=\"#000000\"/>\n";
        // The rectangle precedes the text because SVG paints in document order; the other way
        // round it would cover the glyphs.
        if (!c.rectangle.empty()) expected += c.rectangle + " shape-rendering=\"crispEdges\"/>\n";
        if (!c.text.empty()) expected += c.text + "\n";
        expected += "</svg>\n";
        // Comparing from the ground to the end of the string makes a surplus element fail too,
        // while the SVG header stays out of the test.
        std::size_t ground = svg.find("<rect width=");
        ASSERT_NE(ground, std::string::npos) << svg;
        EXPECT_EQ(svg.substr(ground), expected);
    }
}

TEST(ScreenPicture, TextIsTwentyFiveLinesOfEightyGlyphs) {
    Grid grid{};
    grid[0][0] = Cell{'K', 0x70};
    // The Enter glyphs fill columns 78 to 80. Each becomes one Unicode character, so the line
    // keeps 80 glyphs but takes more than 80 bytes in UTF-8.
    grid[24][77] = Cell{0x11, 0x07};
    grid[24][78] = Cell{0xC4, 0x07};
    grid[24][79] = Cell{0xD9, 0x07};
    std::string blankLine = std::string(80, ' ') + "\n";
    std::string expected = "K" + std::string(79, ' ') + "\n";
    // Rows 2 to 24 give 23 blank lines, 25 with the first and last. Zero cells count as blanks,
    // and trailing blanks are kept.
    for (int row = 2; row <= 24; ++row) expected += blankLine;
    expected += std::string(77, ' ') + "\u25C4\u2500\u2518\n";
    EXPECT_EQ(screenText(grid), expected);
}

}  // namespace
}  // namespace keylark::docs
