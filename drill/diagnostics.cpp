// Placeholder: not built yet.
#include "drill/diagnostics.hpp"

namespace keylark {

void showStart(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void showPause(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void showResume(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void showNewStart(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void showMinutes(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void showWords(Console& console, const DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void playKeyNote(Console& console, const DrillState& state, KeyText key) { (void)console; (void)state; (void)key; throw FatalError("not built yet"); }

}  // namespace keylark
