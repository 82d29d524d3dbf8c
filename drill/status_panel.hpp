// The figures of the status panel, rewritten in place as the drill goes on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace keylark {

struct DrillState;

enum class PanelField { Keystrokes, Errors, Accuracy, WordsPerMinute };

// How many cells the text of each field took when it was last written. The
// start-up screen shows every field in six.
using PanelWidths = std::array<std::size_t, 4>;
inline constexpr PanelWidths startingPanelWidths{6, 6, 6, 6};

// Writes a field's text at its place in the panel's colours and ends the
// line. The cells a wider text before it took beyond this one are blanked,
// so that no digit of it is left standing.
void writePanelField(Console& console, DrillState& state, PanelField field, std::string_view text);

// The text shown for a words per minute. Of 10,000 or more it reads
// "%9999.99": the field starts in column 72, and a wider text would reach
// column 80, wrap and scroll the screen at the line end.
std::string wordsPerMinuteText(float wordsPerMinute);

}  // namespace keylark
