// One lesson line: shown, typed key by key and judged, ended by Enter.
#pragma once

#include "drill/driver.hpp"

namespace keylark {

void drillLine(Console& console, DrillState& state, const std::string& line);

}  // namespace keylark
