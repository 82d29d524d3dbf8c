// The one place where the program waits for the learner.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

// Returns Enter or a printable character 32-126. ESC throws QuitRequest; F1
// pauses the drill inside the wait once the drill has begun.
KeyText waitForKey(Console& console, DrillState& state);
void pauseDrill(Console& console, DrillState& state);

}  // namespace keylark
