// Turns runs of screen cells and cursor placements into the bytes a terminal
// understands, using its terminfo description. Everything the encoder sends
// is worked out once when the terminal is opened (TerminalCapabilities); the
// encoder then remembers where it left the terminal's cursor and which
// attribute is in effect, so it never sends a move or an attribute twice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.hpp"

namespace keylark {

// The size of the drill's screen, drawn at the top-left of the terminal.
inline constexpr int areaRows = 25;
inline constexpr int areaColumns = 80;

// How the terminal shows one PC text attribute.
struct Rendition {
    int foreground = -1;  // number for setaf (or setf); -1: no colours
    int background = -1;  // number for setab (or setb); -1: no colours
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
};

// The terminal's strings for everything the encoder sends, with terminfo
// padding removed. Strings the terminal lacks are empty.
struct TerminalCapabilities {
    int terminalRows = areaRows;        // the terminal's own size
    int terminalColumns = areaColumns;
    bool utf8 = true;                   // glyphs as UTF-8, else ASCII stand-ins
    bool autoMargins = true;            // am
    bool eatNewlineGlitch = true;       // xenl
    int colors = 0;

    // cup for every cell of the drill's area: [(row - 1) * 80 + column - 1].
    std::vector<std::string> cursorAddress;
    std::string cursorAddressFormat;  // cup itself, for cells beyond the area
    // What each attribute looks like on this terminal, and the bytes that set
    // it from any state (sgr0 or sgr, then flags and both colours).
    std::array<Rendition, 256> renditions{};
    std::array<std::string, 256> fullAttribute;
    std::array<std::string, 16> setForeground;  // by Rendition::foreground
    std::array<std::string, 8> setBackground;   // by Rendition::background
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string attributesOff;  // sgr0

    std::string hideCursor;     // civis
    std::string showCursor;     // cnorm
    std::string keypadOn;       // smkx
    std::string keypadOff;      // rmkx
    std::string clearScreen;    // clear
    std::string bell;           // bel
    // Insertion for the bottom-right cell: smir/rmir, or ich1 (or ich 1).
    std::string enterInsert;
    std::string exitInsert;
    std::string insertCharacter;
};

// Loads the terminfo entry of term (the TERM variable when term is null) for
// the terminal on fd. On failure returns false with a one-line reason.
bool loadTerminfo(const char* term, int fd, std::string& error);

// Reads the capabilities of the entry loadTerminfo loaded, for a terminal of
// the given size (rows or columns 0: take the entry's own lines and cols).
TerminalCapabilities readCapabilities(int terminalRows, int terminalColumns, bool utf8);

// The key strings of F1-F10 and the cursor keys in the loaded entry, with
// their PC scan codes (59-68, 72, 80, 75, 77). Keys it lacks are left out.
std::vector<KeyString> readKeyStrings();

// The bytes that give the terminal back as it was for the shell: keypad
// transmit off, attributes off, cursor shown. The cursor is not moved.
std::string restoreBytes(const TerminalCapabilities& capabilities);

// The encoder: pending output and what it knows of the terminal's state.
struct TerminalOutput {
    TerminalCapabilities capabilities;
    std::string pending;  // bytes not yet written

    bool positionKnown = false;
    int row = 0;      // where the terminal's cursor stands, 1-based
    int column = 0;
    bool attributeKnown = false;
    std::uint8_t attribute = 0;
    bool cursorStateKnown = false;
    bool cursorShown = false;

    // Where the program wants the cursor, for the end of each frame.
    bool cursorWanted = false;
    int cursorRow = 1;
    int cursorColumn = 1;

    // The cell the terminal shows just left of its bottom-right corner,
    // needed to fill the corner without scrolling (see drawCells).
    std::optional<Cell> cornerNeighbour;

    // Every cell the program has drawn, whether or not it reached the
    // terminal: what a repaint puts back after a resize or a suspension.
    std::array<std::array<Cell, areaColumns>, areaRows> drawn{};
};

// Whether the terminal is too small for the drill's area. While it is, the
// program's cells and cursor are only remembered, and the terminal shows the
// notice of terminalTooSmallNotice instead.
bool terminalTooSmall(const TerminalOutput& output);

// The lines that tell the learner how large the terminal must be and how
// large it is: one line where it fits, else two, each cut to fit.
std::vector<std::string> terminalTooSmallNotice(int terminalRows, int terminalColumns);

// Keypad transmit on, attributes off, cursor hidden and the screen cleared;
// on a terminal that is too small, the notice as well.
void startTerminalOutput(TerminalOutput& output);

// Clears the terminal and shows the drill's area as the program last drew
// it, cursor included, or the notice while the terminal is too small.
void repaintTerminal(TerminalOutput& output);

// The terminal has a new size (rows or columns 0: unknown, kept as they
// were). Output not yet sent is dropped, as the repaint that follows covers
// it.
void resizeTerminal(TerminalOutput& output, int terminalRows, int terminalColumns);

// Before a suspension, or an end while the terminal is too small: moves the
// cursor to column 1 of the last row of the area the terminal shows, so that
// what the shell writes next stays clear of the drill's text.
void parkCursor(TerminalOutput& output);

// After a suspension, where the shell had the terminal, which may have a new
// size meanwhile (0: unknown, kept): output not yet sent is dropped, keypad
// transmit goes on again and everything is repainted.
void resumeTerminalOutput(TerminalOutput& output, int terminalRows, int terminalColumns);

// A run of cells on one row of the drill's area, from row and column
// (1-based). Cells outside the terminal are left out, and while the terminal
// is too small nothing is sent.
void drawCells(TerminalOutput& output, int row, int column, std::span<const Cell> cells);

// Shows the cursor at row and column, or hides it; while the terminal is too
// small, only remembers it.
void placeTerminalCursor(TerminalOutput& output, bool visible, int row, int column);

// The terminal bell.
void ringTerminalBell(TerminalOutput& output);

// Ends a frame: a shown cursor goes back to where the program wants it, as
// drawing moves the terminal's cursor along. Called before pending is sent.
void finishFrame(TerminalOutput& output);

// Forgets everything known about the terminal's state, so that the next
// output sets it again (after a resize or a return from suspension).
void forgetTerminalState(TerminalOutput& output);

// Writes all of bytes to fd: retries after EINTR, waits with poll for room
// after EAGAIN, continues after a partial write. False on any other error.
bool writeAll(int fd, std::string_view bytes);

}  // namespace keylark
