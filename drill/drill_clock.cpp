// Placeholder: not built yet.
#include "drill/drill_clock.hpp"

namespace keylark {

void startDrillClock(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void markPauseStart(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void markPauseEnd(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void moveStartByPause(DrillState& state) { (void)state; throw FatalError("not built yet"); }
void updateStatistics(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }

}  // namespace keylark
