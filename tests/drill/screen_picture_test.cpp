// The README's picture of keylark in the middle of a drill, made from the
// program's own screen: the whole program runs on the fake platform, the
// terminal grid is taken mid-line, and every cell becomes SVG text in the PC
// palette. docs/screen.svg and docs/screen.txt are written by this test when
// KEYLARK_WRITE_DOCS=1 is set (make docs); otherwise the test checks that the
// checked-in files are still what the program draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "console/cp437.hpp"
#include "drill/driver.hpp"
#include "fakes/docs_pictures.hpp"
#include "fakes/fake_platform.hpp"

namespace keylark {
namespace {

using fakes::docsFolder;
using fakes::fileText;
using fakes::readmePicture;
using fakes::readmeWithPicture;
using fakes::writingDocs;

using Grid = decltype(fakes::FakeTerminal::grid);

// One cell of the picture, 9 by 16 pixels as in the VGA text font.
constexpr int cellWidth = 9;
constexpr int cellHeight = 16;
constexpr int baseline = 12;  // pixels from the top of a cell

// The 16 colours of the PC text palette.
constexpr std::array<const char*, 16> pcPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// A still picture shows a blinking cell in its visible phase, in its own
// colours: the drill's wrong keys thus stand out as black on white.
int foregroundOf(const Cell& cell) { return cell.attribute & 0x0F; }
int backgroundOf(const Cell& cell) { return (cell.attribute >> 4) & 0x07; }
bool isBlank(const Cell& cell) { return cp437Unicode(cell.character) == U' '; }

// The glyph of a code page 437 character as XML text.
std::string xmlGlyph(std::uint8_t code) {
    switch (code) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return std::string(cp437Utf8(code));
    }
}

// The screen as 25 lines of 80 characters in UTF-8.
std::string screenText(const Grid& grid) {
    std::string text;
    for (const auto& row : grid) {
        for (const Cell& cell : row) text += cp437Utf8(cell.character);
        text += '\n';
    }
    return text;
}

// The screen as an SVG picture: a black ground, a rectangle for each run of
// another background on a row, and a text for each run of glyphs of one
// colour, every glyph placed at its own cell so that no font can shift it.
std::string screenSvg(const Grid& grid) {
    const int width = 80 * cellWidth;
    const int height = 25 * cellHeight;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height
        << "\" font-family=\"'DejaVu Sans Mono', Consolas, Menlo, monospace\" font-size=\"15\">\n"
        << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"" << pcPalette[0] << "\"/>\n";
    for (int row = 0; row < 25; ++row) {
        const auto& cells = grid[row];
        for (int first = 0, last = 0; first < 80; first = last) {
            for (last = first + 1; last < 80 && backgroundOf(cells[last]) == backgroundOf(cells[first]);) ++last;
            if (backgroundOf(cells[first]) == 0) continue;
            svg << "<rect x=\"" << first * cellWidth << "\" y=\"" << row * cellHeight << "\" width=\""
                << (last - first) * cellWidth << "\" height=\"" << cellHeight << "\" fill=\""
                << pcPalette[backgroundOf(cells[first])] << "\" shape-rendering=\"crispEdges\"/>\n";
        }
        for (int first = 0, last = 0; first < 80; first = last) {
            if (isBlank(cells[first])) {
                last = first + 1;
                continue;
            }
            std::string xs = std::to_string(first * cellWidth);
            std::string glyphs = xmlGlyph(cells[first].character);
            for (last = first + 1;
                 last < 80 && !isBlank(cells[last]) && foregroundOf(cells[last]) == foregroundOf(cells[first]);
                 ++last) {
                xs += ' ' + std::to_string(last * cellWidth);
                glyphs += xmlGlyph(cells[last].character);
            }
            svg << "<text x=\"" << xs << "\" y=\"" << row * cellHeight + baseline << "\" fill=\""
                << pcPalette[foregroundOf(cells[first])] << "\">" << glyphs << "</text>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

// keylark in the middle of its second lesson line: one line done with one
// wrong key and its figures in the panel, the next begun with another.
Grid drillInProgress() {
    fakes::FakePlatform fake;
    fake.drives['a']["keylrk.dta"].content =
        "as ask asks; ad add adds; all fall falls;\r\nThe quick brown fox jumps over the lazy dog.\r\n";
    fake.type("\r");
    fake.type("as ask asks; ad add adds; all gall falls;", 230'000);
    fake.type("\r", 600'000);
    fake.type("The quixk brown fox ju", 230'000);
    fake.press("\x1b", 900'000);
    fake.type("\r");
    Grid picture{};
    bool taken = false;
    fake.onArrive = [&](const std::string& bytes) {
        if (bytes == "\x1b" && !taken) {
            picture = fake.terminal.grid;
            taken = true;
        }
    };
    EXPECT_EQ(runKeylark(fake.platform()), 0);
    EXPECT_TRUE(taken) << "the run ended before ESC";
    return picture;
}

// The README's text picture follows this marker.
constexpr std::string_view readmeMarker = "<!-- screen picture: make docs -->\n```text\n";

TEST(ScreenPicture, DocsShowTheDrillAsTheProgramDrawsIt) {
    Grid grid = drillInProgress();
    // The picture must show what the README says it shows.
    std::string lines = screenText(grid);
    EXPECT_NE(lines.find("TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:"), std::string::npos) << lines;
    EXPECT_NE(lines.find("The quick brown fox jumps over the lazy dog."), std::string::npos) << lines;
    EXPECT_NE(lines.find("The quixk brown fox ju_"), std::string::npos) << lines;
    std::string typedRow;
    for (const Cell& cell : grid[15]) typedRow += static_cast<char>(cell.character);
    std::size_t wrongColumn = typedRow.find("The quixk") + 7;  // 0-based
    ASSERT_LT(wrongColumn, 80u) << typedRow;
    EXPECT_EQ(grid[15][wrongColumn].attribute, 0xF0) << "the wrong key of the second line";
    EXPECT_EQ(grid[15][wrongColumn - 1].attribute, 0x0F) << "a right key before it";
    EXPECT_NE(lines.find("97.56 %"), std::string::npos) << "one wrong key in 41, row 22";

    const std::filesystem::path svgPath = docsFolder() / "screen.svg";
    const std::filesystem::path textPath = docsFolder() / "screen.txt";
    const std::filesystem::path readmePath = docsFolder().parent_path() / "README.md";
    const std::string readme = readmeWithPicture(fileText(readmePath), readmeMarker, readmePicture(lines));
    ASSERT_FALSE(readme.empty()) << readmePath << " has no picture block";
    if (writingDocs()) {
        std::ofstream(svgPath, std::ios::binary) << screenSvg(grid);
        std::ofstream(textPath, std::ios::binary) << lines;
        std::ofstream(readmePath, std::ios::binary) << readme;
        EXPECT_EQ(fileText(svgPath), screenSvg(grid)) << "could not write " << svgPath;
        EXPECT_EQ(fileText(textPath), lines) << "could not write " << textPath;
        return;
    }
    EXPECT_EQ(fileText(svgPath), screenSvg(grid)) << svgPath << " is out of date: run make docs";
    EXPECT_EQ(fileText(textPath), lines) << textPath << " is out of date: run make docs";
    EXPECT_EQ(fileText(readmePath), readme) << "the README's picture is out of date: run make docs";
}

struct CellCase {
    const char* name;
    std::string characters;  // written from row 2, column 3
    std::uint8_t attribute;
    std::string text;        // the picture's text of the row, or none
    std::string rectangle;   // the picture's rectangle of the row, or none
};

TEST(ScreenPicture, CellsBecomeTextAndRectanglesInThePcPalette) {
    const CellCase cases[] = {
        {"NormalRunIsOneText", "ab", 0x07, "<text x=\"18 27\" y=\"28\" fill=\"#AAAAAA\">ab</text>", ""},
        {"BrightForeground", "k", 0x0F, "<text x=\"18\" y=\"28\" fill=\"#FFFFFF\">k</text>", ""},
        {"BlinkingReverseShowsItsOwnColours", "x", 0xF0, "<text x=\"18\" y=\"28\" fill=\"#000000\">x</text>",
         "<rect x=\"18\" y=\"16\" width=\"9\" height=\"16\" fill=\"#AAAAAA\""},
        {"BlanksMakeOnlyTheBackground", "   ", 0x70, "",
         "<rect x=\"18\" y=\"16\" width=\"27\" height=\"16\" fill=\"#AAAAAA\""},
        {"BlankSplitsTheText", "a b", 0x0E, "<text x=\"18\" y=\"28\" fill=\"#FFFF55\">a</text>\n"
                                            "<text x=\"36\" y=\"28\" fill=\"#FFFF55\">b</text>", ""},
        {"EnterGlyphInUnicode", "\x11\xC4\xD9", 0x07,
         "<text x=\"18 27 36\" y=\"28\" fill=\"#AAAAAA\">\u25C4\u2500\u2518</text>", ""},
        {"MarkupIsEscaped", "<&>", 0x02, "<text x=\"18 27 36\" y=\"28\" fill=\"#00AA00\">&lt;&amp;&gt;</text>", ""},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid{};
        for (std::size_t i = 0; i < c.characters.size(); ++i)
            grid[1][2 + i] = Cell{static_cast<std::uint8_t>(c.characters[i]), c.attribute};
        std::string svg = screenSvg(grid);
        // The ground, then only what the row needs.
        std::string expected = "<rect width=\"720\" height=\"400\" fill=\"#000000\"/>\n";
        if (!c.rectangle.empty()) expected += c.rectangle + " shape-rendering=\"crispEdges\"/>\n";
        if (!c.text.empty()) expected += c.text + "\n";
        expected += "</svg>\n";
        std::size_t ground = svg.find("<rect width=");
        ASSERT_NE(ground, std::string::npos) << svg;
        EXPECT_EQ(svg.substr(ground), expected);
    }
}

TEST(ScreenPicture, TextIsTwentyFiveLinesOfEightyGlyphs) {
    Grid grid{};
    grid[0][0] = Cell{'K', 0x70};
    grid[24][77] = Cell{0x11, 0x07};
    grid[24][78] = Cell{0xC4, 0x07};
    grid[24][79] = Cell{0xD9, 0x07};
    std::string blankLine = std::string(80, ' ') + "\n";
    std::string expected = "K" + std::string(79, ' ') + "\n";
    for (int row = 2; row <= 24; ++row) expected += blankLine;
    expected += std::string(77, ' ') + "\u25C4\u2500\u2518\n";
    EXPECT_EQ(screenText(grid), expected);
}

}  // namespace
}  // namespace keylark
