// The frame of the drill screen, the begin prompt and the instruction line.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

void drawStartUpScreen(Console& console, DrillState& state);
void beginPrompt(Console& console, DrillState& state);
void drawInstruction(Console& console, DrillState& state);

}  // namespace keylark
