// The drill's running time from clock readings, F1 pauses, and the figures of
// the status panel that change at the end of a line.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

void startDrillClock(Console& console, DrillState& state);
void markPauseStart(Console& console, DrillState& state);
void markPauseEnd(Console& console, DrillState& state);
void moveStartByPause(DrillState& state);
void updateStatistics(Console& console, DrillState& state);

}  // namespace keylark
