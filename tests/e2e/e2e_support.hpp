// What the end-to-end suites share beside the harness: the begin prompt and
// the first line a drill shows after it, the folders of a run with a
// history, a folder with a lesson in it, the test names of the terminal
// types, how each PC attribute of the drill looks on each terminal type as
// libvterm reads it back, and the check that the program left its terminal
// as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {

// The lesson most runs drill: a line of 19 characters, centred from column
// 32, and a short second one.
inline const std::string shortLesson = "the quick brown fox\r\njumps\r\n";

// The begin prompt of the start-up screen, row 13 from column 33.
inline const std::string beginText = "Hit \u25C4\u2500\u2518 to Begin";

// A row without the blanks around its text.
std::string trimmed(const std::string& row);

// The first line a drill shows after the begin prompt, the drill then ended
// with Esc before a key is typed; or what went wrong.
std::string firstLineShown(const PtyOptions& options);

// A state folder for the history and a drive a: without a lesson; the
// program run there in a pseudo-terminal (options) or without one (printed).
struct StateRun {
    fakes::TempFolder state{"keylark-e2e-state"};
    fakes::TempFolder drive{"keylark-e2e-drive"};
    PtyOptions options(const std::vector<std::string>& arguments) const;
    PrintedRun printed(const std::vector<std::string>& arguments) const;
};

// A temporary folder holding a lesson file: the program's drive a: when it
// starts there.
struct LessonFolder : fakes::TempFolder {
    explicit LessonFolder(const std::string& lesson = shortLesson) { write("keylrk.dta", lesson); }
};

// The name of a test run on a terminal type, for INSTANTIATE_TEST_SUITE_P.
inline std::string terminalParamName(const testing::TestParamInfo<std::string>& info) {
    return terminalTestName(info.param);
}

// Expects the terminal's settings as they were before the program started,
// and the cursor shown.
void expectRestored(const PtyTerminal& terminal);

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
    Look sixteenColors;  // xterm-256color, screen-256color, tmux-256color
    Look eightColors;  // xterm, linux: a bright foreground is bold
    Look noColors;  // vt100: bright is bold, any background is reverse
};

// The attributes the suites check, in the PC's color order (blue 1, red 4)
// as the ANSI order shows them (red 1, blue 4).
inline constexpr AttributeLook attributeLooks[] = {
    //        16 colors                       8 colors                       no colors
    {0x07, {7, 0, false, false, false}, {7, 0, false, false, false}, {-1, -1, false, false, false}},
    {0x0F, {15, 0, false, false, false}, {7, 0, true, false, false}, {-1, -1, true, false, false}},
    {0x70, {0, 7, false, false, false}, {0, 7, false, false, false}, {-1, -1, false, false, true}},
    {0xF0, {0, 7, false, true, false}, {0, 7, false, true, false}, {-1, -1, false, true, true}},
    {0x8F, {15, 0, false, true, false}, {7, 0, true, true, false}, {-1, -1, true, true, false}},
    {0x1E, {11, 4, false, false, false}, {3, 4, true, false, false}, {-1, -1, true, false, true}},
    {0x46, {3, 1, false, false, false}, {3, 1, false, false, false}, {-1, -1, false, false, true}},
};

// Expects the cell at row, column to look as attribute does on term; a term
// or attribute the table lacks fails the test.
void expectLook(const PtyTerminal& terminal, const std::string& term, int row, int column, std::uint8_t attribute);

}  // namespace keylark::e2e
