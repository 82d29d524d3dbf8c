// Placeholder: not built yet.
#include "drill/line_drill.hpp"

namespace keylark {

void drillLine(Console& console, DrillState& state, const std::string& line) { (void)console; (void)state; (void)line; throw FatalError("not built yet"); }

}  // namespace keylark
