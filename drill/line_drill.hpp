// One lesson line: shown, typed key by key and judged, ended by Enter.
#pragma once

#include "drill/drill_state.hpp"

namespace keylark {

void drillLine(Console& console, DrillState& state, const std::string& line);

}  // namespace keylark
