// Placeholder: not built yet.
#include "console/console.hpp"

namespace keylark {

void setKeyStrings(KeyDecoder& decoder, const std::vector<KeyString>& terminalKeys) { (void)decoder; (void)terminalKeys; throw FatalError("not built yet"); }
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMicros) { (void)decoder; (void)bytes; (void)nowMicros; throw FatalError("not built yet"); }
KeyText decodeKey(KeyDecoder& decoder, std::int64_t nowMicros) { (void)decoder; (void)nowMicros; throw FatalError("not built yet"); }
std::optional<std::int64_t> decoderDeadline(const KeyDecoder& decoder) { (void)decoder; throw FatalError("not built yet"); }
std::int64_t playerTicks(std::int64_t micros) { (void)micros; throw FatalError("not built yet"); }
int noteFrequency(int note) { (void)note; throw FatalError("not built yet"); }
KeyText pollKey(Console& console) { (void)console; throw FatalError("not built yet"); }
void setFunctionKeyText(Console& console, int key, std::string_view text) { (void)console; (void)key; (void)text; throw FatalError("not built yet"); }
void hideKeyLine(Console& console) { (void)console; throw FatalError("not built yet"); }
void beep(Console& console) { (void)console; throw FatalError("not built yet"); }
void playMusic(Console& console, std::string_view commands) { (void)console; (void)commands; throw FatalError("not built yet"); }
void playNoteNumber(Console& console, int note) { (void)console; (void)note; throw FatalError("not built yet"); }
void updatePlayer(Console& console) { (void)console; throw FatalError("not built yet"); }
void endProgram(Console& console) { (void)console; throw FatalError("not built yet"); }
void fatalStop(Console& console, std::string_view message) { (void)console; (void)message; throw FatalError("not built yet"); }
void breakStop(Console& console) { (void)console; throw FatalError("not built yet"); }
std::optional<std::int64_t> playerDeadline(const Console& console) { (void)console; return std::nullopt; }

}  // namespace keylark
