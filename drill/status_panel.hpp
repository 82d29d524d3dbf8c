// The figures of the status panel, rewritten in place as the drill goes on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "drill/drill_state.hpp"

namespace keylark {

// Writes a field's text at its place in the panel's colors and ends the
// line. The cells a wider text before it took beyond this one are blanked,
// so that no digit of it is left standing.
void writePanelField(Console& console, PanelWidths& widths, const DrillColors& colors, PanelField field,
                     std::string_view text);

// The text shown for a words per minute. Of 10,000 or more it reads
// "%9999.99": the field starts in column 72, and a wider text would reach
// column 80, wrap and scroll the screen at the line end.
std::string wordsPerMinuteText(float wordsPerMinute);

}  // namespace keylark
