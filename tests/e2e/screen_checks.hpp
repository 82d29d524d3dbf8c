// What the end-to-end suites expect of a terminal the program ran on: how
// each PC attribute of the drill looks on each terminal type, read back
// through libvterm.
#pragma once

#include <cstdint>
#include <string>

#include "e2e/pty_harness.hpp"

namespace keylark::e2e {

// A cell's look as libvterm reports it: palette indexes (-1 the terminal's
// default) and the attributes.
struct Look {
    int foreground;
    int background;
    bool bold;
    bool blink;
    bool reverse;
};

// One attribute's look on the three kinds of terminal the suites run on.
struct AttributeLook {
    std::uint8_t attribute;
    Look sixteenColours;  // xterm-256color, screen-256color, tmux-256color
    Look eightColours;    // xterm, linux: a bright foreground is bold
    Look noColours;       // vt100: bright is bold, any background is reverse
};

// The attributes the suites check, in the PC's colour order (blue 1, red 4)
// as the ANSI order shows them (red 1, blue 4).
inline constexpr AttributeLook attributeLooks[] = {
    //        16 colours                       8 colours                       no colours
    {0x07, {7, 0, false, false, false},  {7, 0, false, false, false}, {-1, -1, false, false, false}},
    {0x0F, {15, 0, false, false, false}, {7, 0, true, false, false},  {-1, -1, true, false, false}},
    {0x70, {0, 7, false, false, false},  {0, 7, false, false, false}, {-1, -1, false, false, true}},
    {0xF0, {0, 7, false, true, false},   {0, 7, false, true, false},  {-1, -1, false, true, true}},
    {0x8F, {15, 0, false, true, false},  {7, 0, true, true, false},   {-1, -1, true, true, false}},
    {0x1E, {11, 4, false, false, false}, {3, 4, true, false, false},  {-1, -1, true, false, true}},
    {0x46, {3, 1, false, false, false},  {3, 1, false, false, false}, {-1, -1, false, false, true}},
};

// Expects the cell at row, column to look as attribute does on term; a term
// or attribute the table lacks fails the test.
void expectLook(const PtyTerminal& terminal, const std::string& term, int row, int column,
                std::uint8_t attribute);

}  // namespace keylark::e2e
