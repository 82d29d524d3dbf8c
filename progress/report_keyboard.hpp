// The report's keyboard: the rows of a keyboard layout (the US keyboard
// unless another is given) with every key shaded by how often its
// characters were missed, and the most frequent confusions.
#pragma once

#include <string>
#include <vector>

#include "progress/keyboard_layout.hpp"
#include "progress/progress_report.hpp"
#include "progress/report_text.hpp"

namespace keylark {

// How badly a key is missed, from 0 (asked for and never missed) to 4; a key
// never asked for has no level.
inline constexpr int missLevels = 5;
// The level of a key missed missed times out of asked: no misses, under 2%,
// under 5%, under 10%, 10% or more. -1 when it was never asked for. The
// counts come as doubles, which hold the sums of any counts a history keeps.
int missLevel(double asked, double missed);

// The US keyboard (ANSI, 47 keys and the space bar) as a layout, until the
// keymap gives the report the learner's own.
KeyboardLayout usKeyboardLayout();

// "the last run", "the last 22 runs": the runs the key counts cover.
std::string keyRunsText(const ProgressReport& report);

// Lines of the keyboard picture, its legend and the confusions, at most
// columns wide (columns is at least narrowestReport). Each key shows its
// level by a mark of its own (a shade in UTF-8 without color), and in
// color by a color-blind-safe scale as well.
std::vector<std::string> keyboardLines(const ProgressReport& report, const ReportStyle& style, int columns,
                                       const KeyboardLayout& layout = usKeyboardLayout());

// Entries laid out in a grid of equal columns, as many to a line as fit.
std::vector<std::string> gridLines(const std::vector<std::string>& entries, int columns);

}  // namespace keylark
