/*
 * Runs the whole program on fake devices with scripted keys, copies the terminal grid at a chosen
 * key, and turns a grid into UTF-8 text or SVG. Both renderings read nothing but the grid, so they
 * agree cell for cell. The SVG goes row by row, backgrounds before glyphs, because later elements
 * cover earlier ones.
 */
#include "screen_picture.hpp"

#include <array>
#include <cstdint>
#include <sstream>

#include "console/cp437.hpp"
#include "drill/driver.hpp"

namespace keylark::docs {

namespace {

// One cell of the picture, 9 by 16 pixels as in the VGA text font.
constexpr int cellWidth = 9;
constexpr int cellHeight = 16;
constexpr int baseline = 12;  // pixels from the top of a cell

// The 16 colors of the PC text palette.
constexpr std::array<const char*, 16> pcPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// A still picture shows a blinking cell in its visible phase, in its own
// colors: the drill's wrong keys thus stand out as black on white.
int foregroundOf(const Cell& cell) { return cell.attribute & 0x0F; }
// The mask drops the blink bit: attribute 0xF0 gives background 7, not 15.
int backgroundOf(const Cell& cell) { return (cell.attribute >> 4) & 0x07; }
// Tests the glyph rather than the code, so every code that maps to a space counts as blank.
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

}  // namespace

std::optional<Grid> drillInProgress() {
    fakes::FakeDevices fake;
    fake.drives['a']["keylrk.dta"].content =
        "as ask asks; ad add adds; all fall falls;\r\nThe quick brown fox jumps over the lazy dog.\r\n";
    fake.type("\r");
    // The wrong key here is the g of "gall", where the lesson has "fall"; in the next line it is
    // the x of "quixk".
    fake.type("as ask asks; ad add adds; all gall falls;", 230'000);
    fake.type("\r", 600'000);
    fake.type("The quixk brown fox ju", 230'000);
    fake.press("\x1b", 900'000);
    fake.type("\r");
    std::optional<Grid> picture;
    // Escape marks the moment of the picture. The grid is copied, so what the run draws afterwards
    // cannot change it.
    fake.onArrive = [&](const std::string& bytes) {
        if (bytes == "\x1b" && !picture) picture = fake.terminal.grid;
    };
    // A failed run gives nothing, even if its picture was taken.
    if (runKeylark(fake.devices()) != 0) return std::nullopt;
    return picture;
}

std::string screenText(const Grid& grid) {
    std::string text;
    for (const auto& row : grid) {
        for (const Cell& cell : row) text += cp437Utf8(cell.character);
        text += '\n';
    }
    return text;
}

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
        // Each run ends where the background changes and the next starts there. Cells 10 to 14 in
        // one color give x = 90 and width 45.
        for (int first = 0, last = 0; first < 80; first = last) {
            for (last = first + 1; last < 80 && backgroundOf(cells[last]) == backgroundOf(cells[first]);) ++last;
            // The black ground already shows color 0.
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
            // SVG pairs the nth x with the nth character, so both strings must grow together; an
            // escaped ampersand still counts as one character.
            std::string xs = std::to_string(first * cellWidth);
            std::string glyphs = xmlGlyph(cells[first].character);
            // A blank ends the run as well: SVG may collapse spaces, which would put the x list
            // out of step.
            for (last = first + 1;
                 last < 80 && !isBlank(cells[last]) && foregroundOf(cells[last]) == foregroundOf(cells[first]);
                 ++last) {
                xs += ' ' + std::to_string(last * cellWidth);
                glyphs += xmlGlyph(cells[last].character);
            }
            // y is the text baseline, not the cell's top: row index 2 gives 2 * 16 + 12 = 44.
            svg << "<text x=\"" << xs << "\" y=\"" << row * cellHeight + baseline << "\" fill=\""
                << pcPalette[foregroundOf(cells[first])] << "\">" << glyphs << "</text>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace keylark::docs
