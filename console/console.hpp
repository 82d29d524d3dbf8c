// The console: the screen model and what the terminal shows of it, the
// keyboard, the note player and the open files, over one platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keyboard_sound.hpp"
#include "console/platform.hpp"
#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"

namespace keylark {

struct Console {
    explicit Console(Platform& platform) : platform(platform) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Platform& platform;
    TextScreen screen;
    ShownScreen shown;
    KeyDecoder keys;
    FunctionKeys functionKeys;
    NotePlayer player;
    std::vector<int> openFiles;  // handles that endProgram closes
};

// The start state: blank screen in 7 on 0 at 1,1 with the cursor hidden, key
// line hidden, function-key texts empty, note player idle.
void startConsole(Console& console);
// Shows what changed on the terminal; flushes once when anything did.
void presentScreen(Console& console);

// Files opened through the console are closed by endProgram.
FileOpenResult openConsoleFile(Console& console, char drive, std::string_view name);
FileOpenResult openConsolePath(Console& console, std::string_view path);
void closeConsoleFile(Console& console, int handle);

// Keyboard and sound.
KeyText pollKey(Console& console);
void setFunctionKeyText(Console& console, int key, std::string_view text);
void hideKeyLine(Console& console);
void beep(Console& console);
void playMusic(Console& console, std::string_view commands);
void playNoteNumber(Console& console, int note);
// Brings the player up to date with the tick clock: ends what has sounded,
// starts what follows, switches the tone output.
void updatePlayer(Console& console);
// When the player next has something to start or end (steady clock, micros),
// so that a sleeping wait can wake for it; none when it is idle.
std::optional<std::int64_t> playerDeadline(const Console& console);

// The ends of the program. None returns: each throws ProgramEnd.
[[noreturn]] void endProgram(Console& console);
[[noreturn]] void fatalStop(Console& console, std::string_view message);
[[noreturn]] void breakStop(Console& console);

}  // namespace keylark
