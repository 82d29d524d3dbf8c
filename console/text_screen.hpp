// The 80x25 character screen model: cells of code page 437 characters with PC
// text attributes, the current colors, the print position and the cursor
// flag. It knows nothing about terminals; the screen renderer shows it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/fatal_error.hpp"
#include "console/devices.hpp"

namespace keylark {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// A foreground number 0-31 (16 and up blink, 8-15 are bright) and a background
// number 0-15 (8-15 are shown 8 lower).
struct ColorPair {
    int foreground = 7;
    int background = 0;
    friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

// The 8-bit PC text attribute of a color pair.
std::uint8_t cellAttribute(ColorPair colors);

struct TextScreen {
    // cells[row - 1][column - 1]
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};
    ColorPair colors{7, 0};
    std::uint8_t attribute = 0x07;
    int row = 1;  // 1-25
    int column = 1;  // 1-80
    bool cursorVisible = false;
    // One flag a row (row 1 first), raised whenever a cell of the row really
    // changes; the renderer compares only these rows with what is shown, and
    // lowers them. Every row starts raised.
    std::bitset<screenRows> rowsChanged = std::bitset<screenRows>().set();
    // Called for code 7 in written text: the console's beep.
    std::function<void()> bell;
};

// The start state: all blank in 7 on 0, print position 1,1, cursor hidden.
void resetScreen(TextScreen& screen);

void setColors(TextScreen& screen, int foreground, int background);
void setColors(TextScreen& screen, ColorPair colors);
// An omitted row or column keeps that coordinate; an omitted cursorVisible
// keeps the cursor as it is.
void moveTo(TextScreen& screen, std::optional<int> row, std::optional<int> column,
            std::optional<bool> cursorVisible = std::nullopt);
// One item under the fit rule, then a line end when endOfLine is true.
void writeText(TextScreen& screen, std::string_view text, bool endOfLine);
// A formatted field, character by character without the fit rule.
void writeField(TextScreen& screen, std::string_view text, bool endOfLine);
// Like writeText, but every byte is drawn as its glyph: control codes are
// shown as their pictures instead of acting on the screen (lesson text).
void writeGlyphs(TextScreen& screen, std::string_view text, bool endOfLine);
void tabTo(TextScreen& screen, int column);
void clearScreen(TextScreen& screen);
// Blanks one row (1-25) in the current colors; the print position stays.
void blankRow(TextScreen& screen, int row);
// A run of count blanks, to be written as one item.
inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }
int currentRow(const TextScreen& screen);
// Column 1 of the next row, scrolling rows 1-24 from row 24 or 25.
void lineEnd(TextScreen& screen);

}  // namespace keylark
