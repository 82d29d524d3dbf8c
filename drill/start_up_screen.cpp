// Placeholder: not built yet.
#include "drill/start_up_screen.hpp"

namespace keylark {

void drawStartUpScreen(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void beginPrompt(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void drawInstruction(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }

}  // namespace keylark
