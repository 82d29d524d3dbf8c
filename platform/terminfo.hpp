// The terminal's terminfo description: loading the entry, the strings and
// numbers the encoder sends, the key strings and the bytes that give the
// terminal back. This is the one file that includes <term.h>; everything
// else works from the TerminalCapabilities read here once at the start (and
// filled in here as its strings with parameters are needed).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/devices.hpp"

namespace keylark {

// The size of the drill's screen, drawn at the top-left of the terminal.
inline constexpr int areaRows = 25;
inline constexpr int areaColumns = 80;

// How the terminal shows one PC text attribute.
struct Rendition {
    int foreground = -1;  // number for setaf (or setf); -1: no colors
    int background = -1;  // number for setab (or setb); -1: no colors
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
};

// The terminal's strings for everything the encoder sends, with terminfo
// padding removed. Strings the terminal lacks are empty. The strings with
// parameters (a move to each cell, the full bytes of each attribute) are
// filled in from terminfo the first time each is needed, and kept: the
// drill uses a few hundred cells and half a dozen attributes, and working
// out all 2,000 moves and 256 attributes at the start took longer than
// everything else the program does before its first frame.
struct TerminalCapabilities {
    int terminalRows = areaRows;  // the terminal's own size
    int terminalColumns = areaColumns;
    bool utf8 = true;  // glyphs as UTF-8, else ASCII stand-ins
    bool autoMargins = true;  // am
    bool eatNewlineGlitch = true;  // xenl
    int colors = 0;

    std::string cursorAddressFormat;  // cup; empty: the terminal cannot move its cursor
    // The moves of the cells of the drill's area used so far, by
    // (row - 1) * 80 + column - 1 (see cursorAddress).
    mutable std::unordered_map<int, std::string> cursorAddresses;
    // What each attribute looks like on this terminal.
    std::array<Rendition, 256> renditions{};
    // The bytes that set each attribute used so far from any state (see
    // fullAttribute), and what they are made of.
    mutable std::unordered_map<std::uint8_t, std::string> fullAttributes;
    std::string attributeFormat;  // sgr; empty: the flags are set one by one
    bool reverseIsStandout = false;  // no rev: reverse video is smso
    std::array<std::string, 16> setForeground;  // by Rendition::foreground
    std::array<std::string, 8> setBackground;  // by Rendition::background
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string attributesOff;  // sgr0

    std::string hideCursor;  // civis
    std::string showCursor;  // cnorm
    std::string keypadOn;  // smkx
    std::string keypadOff;  // rmkx
    std::string clearScreen;  // clear
    std::string bell;  // bel
    // Insertion for the bottom-right cell: smir/rmir, or ich1 (or ich 1).
    std::string enterInsert;
    std::string exitInsert;
    std::string insertCharacter;
};

// Loads the terminfo entry of term (the TERM variable when term is null) for
// the terminal on fd. On failure returns false with a one-line reason.
bool loadTerminfo(const char* term, int fd, std::string& error);

// How many colours the terminfo entry of term says the terminal shows (its
// colors number): 0 for none, an unknown type or no terminfo at all. The
// entry is loaded and let go again.
int terminfoColors(const char* term);

// Reads the capabilities of the entry loadTerminfo loaded, for a terminal of
// the given size (rows or columns 0: take the entry's own lines and cols).
TerminalCapabilities readCapabilities(int terminalRows, int terminalColumns, bool utf8);

// The bytes that move the cursor to a cell of the drill's area (1-based);
// empty when the terminal cannot move its cursor.
const std::string& cursorAddress(const TerminalCapabilities& capabilities, int row, int column);

// The bytes that move the cursor to any cell of the terminal (1-based),
// inside the drill's area or beyond it.
std::string cursorAddressAnywhere(const TerminalCapabilities& capabilities, int row, int column);

// The bytes that set an attribute from any state: sgr0 or sgr, then the
// flags and both colors, whichever is shorter.
const std::string& fullAttribute(const TerminalCapabilities& capabilities, std::uint8_t attribute);

// The key strings of the loaded entry: F1-F10, the cursor keys and the
// editing keys with their PC scan codes (59-68; 72, 80, 75, 77; Home 71,
// End 79, Page Up 73, Page Down 81, Insert 82, Delete 83, the keypad's
// centre 76), and the keys of the numeric keypad (kent, ka1-kc3 and the
// extended kp names) with the character each stands for: Enter 13, the
// digit of its place, or its operator. Keys the entry lacks are left out.
std::vector<KeyString> readKeyStrings();

// The bytes that give the terminal back as it was for the shell: keypad
// transmit off, attributes off, cursor shown. The cursor is not moved.
std::string restoreBytes(const TerminalCapabilities& capabilities);

}  // namespace keylark
