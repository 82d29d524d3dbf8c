// The console: the screen model and what the terminal shows of it, the
// keyboard, the note player and the open files, over one record of devices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.hpp"
#include "console/note_player.hpp"
#include "console/devices.hpp"
#include "console/screen_renderer.hpp"
#include "console/text_screen.hpp"

namespace keylark {

// Texts of F1-F10 and the one being delivered a character per poll.
struct FunctionKeys {
    std::array<std::string, 10> texts;
    std::string delivering;  // what is left of a text being delivered
};

// The most typed input the console holds at a time, in bytes. The rest waits
// in the terminal, whose full buffer then holds the writer back: a paste far
// larger than this costs the program no more memory.
inline constexpr std::size_t inputHeldLimit = std::size_t{64} * 1024;

struct Console {
    // A devices record with a member missing is refused here.
    explicit Console(Devices& parts) : devices(parts) { requireComplete(parts); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Devices& devices;
    TextScreen screen;
    ShownScreen shown;
    KeyDecoder keys;
    FunctionKeys functionKeys;
    NotePlayer player;
    std::vector<int> openFiles;  // handles that endProgram closes
    // When the console last stopped reading at inputHeldLimit while the
    // terminal may have held more; none once a read finds the terminal empty.
    std::optional<std::int64_t> inputHeldBackSince;
};

// The start state: blank screen in 7 on 0 at 1,1 with the cursor hidden, key
// line hidden, function-key texts empty, note player idle.
void startConsole(Console& console);
// Shows what changed on the terminal; flushes once when anything did.
void presentScreen(Console& console);
// Sleeps until input comes or timeoutMicros have passed; while the console
// holds all the input it takes, input does not end the sleep. When the
// terminal lost what it showed meanwhile, it is painted again from the
// screen model at once.
void sleepForInput(Console& console, std::int64_t timeoutMicros);

// Files opened through the console are closed by endProgram.
FileOpenResult openConsoleFile(Console& console, char drive, std::string_view name);
FileOpenResult openConsolePath(Console& console, std::string_view path);
void closeConsoleFile(Console& console, int handle);

// The keyboard. pollKey never waits: it gives the next key typed, a
// character of a function-key text being delivered, or the empty KeyText.
KeyText pollKey(Console& console);
// Reads the bytes the keyboard has waiting into the decoder, for later polls,
// up to inputHeldLimit held in all. A break request (Ctrl-C) among them
// silences the player and cancels a function-key text at once; the byte 3
// itself stays in line. Returns whether a break request came.
bool takeWaitingInput(Console& console);
void setFunctionKeyText(Console& console, int key, std::string_view text);
void hideKeyLine(Console& console);
// The sound operations are declared in note_player.hpp.

// The ends of the program. None returns: each throws ProgramEnd.
[[noreturn]] void endProgram(Console& console);
[[noreturn]] void fatalStop(Console& console, std::string_view message);
[[noreturn]] void breakStop(Console& console);

}  // namespace keylark
