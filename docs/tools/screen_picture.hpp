// The README's picture of keylark in the middle of a drill, made from the
// program's own screen: the whole program runs on the fake devices, the
// terminal grid is taken mid-line, and every cell becomes SVG text in the PC
// palette (docs/screen.svg), a line of text (docs/screen.txt) and the text
// block in the README.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fakes/fake_devices.hpp"

namespace keylark::docs {

using Grid = fakes::CellGrid;

// keylark in the middle of its second lesson line: one line done with one
// wrong key and its figures in the panel, the next begun with another.
// Nothing when the run ends before the picture is taken.
std::optional<Grid> drillInProgress();

// The screen as 25 lines of 80 characters in UTF-8.
std::string screenText(const Grid& grid);
// The screen as an SVG picture: a black ground, a rectangle for each run of
// another background on a row, and a text for each run of glyphs of one
// color, every glyph placed at its own cell so that no font can shift it.
std::string screenSvg(const Grid& grid);

// The marker in the README after which the text picture's fenced block stands.
inline constexpr std::string_view readmeMarker = "<!-- screen picture: make docs -->\n```text\n";

}  // namespace keylark::docs
