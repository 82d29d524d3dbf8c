// Placeholder: not built yet.
#include "drill/quit_screen.hpp"

namespace keylark {

void runQuitScreen(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }

}  // namespace keylark
