// Optional hooks: clock arithmetic and word count on row 21, and a note for
// every letter key. The fixed settings switch both off.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

void showStart(Console& console, const DrillState& state);
void showPause(Console& console, const DrillState& state);
void showResume(Console& console, const DrillState& state);
void showNewStart(Console& console, const DrillState& state);
void showMinutes(Console& console, const DrillState& state);
void showWords(Console& console, const DrillState& state);
void playKeyNote(Console& console, const DrillState& state, KeyText key);

}  // namespace keylark
