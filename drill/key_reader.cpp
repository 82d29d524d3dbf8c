// Placeholder: not built yet.
#include "drill/key_reader.hpp"

namespace keylark {

KeyText waitForKey(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }
void pauseDrill(Console& console, DrillState& state) { (void)console; (void)state; throw FatalError("not built yet"); }

}  // namespace keylark
