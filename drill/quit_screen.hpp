// The farewell screen: the only way out of a run.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

[[noreturn]] void runQuitScreen(Console& console, DrillState& state);

}  // namespace keylark
