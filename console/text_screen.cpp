// Placeholder: not built yet.
#include "console/text_screen.hpp"

namespace keylark {

std::uint8_t cellAttribute(ColorPair colors) { (void)colors; throw FatalError("not built yet"); }
void resetScreen(TextScreen& screen) { (void)screen; throw FatalError("not built yet"); }
void setColors(TextScreen& screen, int foreground, int background) { (void)screen; (void)foreground; (void)background; throw FatalError("not built yet"); }
void setColors(TextScreen& screen, ColorPair colors) { (void)screen; (void)colors; throw FatalError("not built yet"); }
void writeText(TextScreen& screen, std::string_view text, bool endOfLine) { (void)screen; (void)text; (void)endOfLine; throw FatalError("not built yet"); }
void writeField(TextScreen& screen, std::string_view text, bool endOfLine) { (void)screen; (void)text; (void)endOfLine; throw FatalError("not built yet"); }
void writeGlyphs(TextScreen& screen, std::string_view text, bool endOfLine) { (void)screen; (void)text; (void)endOfLine; throw FatalError("not built yet"); }
void tabTo(TextScreen& screen, int column) { (void)screen; (void)column; throw FatalError("not built yet"); }
void clearScreen(TextScreen& screen) { (void)screen; throw FatalError("not built yet"); }
int currentRow(const TextScreen& screen) { (void)screen; throw FatalError("not built yet"); }
void lineEnd(TextScreen& screen) { (void)screen; throw FatalError("not built yet"); }

}  // namespace keylark
