// The farewell screen: the only way out of a run.
#pragma once

#include "drill/driver.hpp"

namespace keylark {

[[noreturn]] void runQuitScreen(Console& console, DrillState& state);

}  // namespace keylark
