// Placeholder: not built yet.
#include "console/screen_renderer.hpp"

namespace keylark {

void renderScreen(TextScreen& wanted, ShownScreen& shown, Platform& platform) { (void)wanted; (void)shown; (void)platform; throw FatalError("not built yet"); }
void invalidateShown(ShownScreen& shown) { (void)shown; throw FatalError("not built yet"); }

}  // namespace keylark
