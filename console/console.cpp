#include "console/console.hpp"

#include <algorithm>
#include <string>

namespace keylark {

void startConsole(Console& console) {
    resetScreen(console.screen);
    console.screen.bell = [&console] { beep(console); };
    invalidateShown(console.shown);
    setKeyStrings(console.keys, console.devices.keys.keyStrings());
    console.functionKeys = FunctionKeys{};
    console.player = NotePlayer{};
    console.openFiles.clear();
    console.inputHeldBackSince.reset();
}

void presentScreen(Console& console) { renderScreen(console.screen, console.shown, console.devices.terminal); }

void sleepForInput(Console& console, std::int64_t timeoutMicros) {
    KeysDevice& keys = console.devices.keys;
    bool takesInput = !console.inputHeldBackSince;
    if ((takesInput ? keys.waitForInput : keys.waitForTime)(timeoutMicros) == WaitResult::Unchanged) return;
    invalidateShown(console.shown);
    presentScreen(console);
}

namespace {

FileOpenResult keepOpen(Console& console, FileOpenResult result) {
    if (result.ok()) console.openFiles.push_back(result.handle);
    return result;
}

}  // namespace

FileOpenResult openConsoleFile(Console& console, char drive, std::string_view name) {
    return keepOpen(console, console.devices.files.openFile(drive, name));
}

FileOpenResult openConsolePath(Console& console, std::string_view path) {
    return keepOpen(console, console.devices.files.openPath(path));
}

void closeConsoleFile(Console& console, int handle) {
    auto open = std::find(console.openFiles.begin(), console.openFiles.end(), handle);
    if (open == console.openFiles.end()) return;
    console.openFiles.erase(open);
    console.devices.files.closeFile(handle);
}

// Reads are taken a whole buffer at a time, so that a console held at its
// limit reads once for every buffer of keys it takes, not for every key.
// Bytes read after the console stopped at its limit were waiting in the
// terminal since then: they count as arriving when it stopped, so that a key
// sequence the limit cut in two is still one key.
bool takeWaitingInput(Console& console) {
    bool sawBreak = false;
    char buffer[256];
    for (;;) {
        std::int64_t now = console.devices.clock.monotonicMicros();
        if (console.keys.pending.size() + sizeof buffer > inputHeldLimit) {
            if (!console.inputHeldBackSince) console.inputHeldBackSince = now;
            break;
        }
        std::size_t count = console.devices.keys.readInput(buffer, sizeof buffer);
        if (count == 0) {
            console.inputHeldBackSince.reset();
            break;
        }
        std::string_view bytes(buffer, count);
        if (bytes.find(static_cast<char>(breakCode)) != std::string_view::npos) {
            sawBreak = true;
            stopSound(console);
            console.functionKeys.delivering.clear();
        }
        feedBytes(console.keys, bytes, console.inputHeldBackSince.value_or(now));
    }
    return sawBreak;
}

KeyText pollKey(Console& console) {
    presentScreen(console);
    updatePlayer(console);
    takeWaitingInput(console);
    FunctionKeys& functionKeys = console.functionKeys;
    if (functionKeys.delivering.empty()) {
        KeyText key = decodeKey(console.keys, console.devices.clock.monotonicMicros());
        bool functionKey = key.length == 2 && key.codes[1] >= scanF1 && key.codes[1] < scanF1 + 10;
        if (!functionKey || functionKeys.texts[key.codes[1] - scanF1].empty()) return key;
        functionKeys.delivering = functionKeys.texts[key.codes[1] - scanF1];
    }
    auto next = static_cast<std::uint8_t>(functionKeys.delivering.front());
    functionKeys.delivering.erase(0, 1);
    return KeyText::character(next);
}

void setFunctionKeyText(Console& console, int key, std::string_view text) {
    if (key < 1 || key > 10) throw FatalError(illegalFunctionCall);
    console.functionKeys.texts[key - 1] = std::string(text.substr(0, 15));
    // The key line is hidden, so redrawing it blanks row 25. Writing text
    // there instead could scroll the screen.
    blankRow(console.screen, screenRows);
}

// The key line starts hidden and nothing shows it, so there is nothing to do.
void hideKeyLine(Console&) {}

void endProgram(Console& console) {
    lineEnd(console.screen);
    std::vector<int> stillOpen = console.openFiles;
    for (int handle : stillOpen) closeConsoleFile(console, handle);
    stopSound(console);
    console.screen.cursorVisible = true;
    presentScreen(console);
    throw ProgramEnd{0};
}

void fatalStop(Console& console, std::string_view message) {
    lineEnd(console.screen);
    writeField(console.screen, message, true);
    endProgram(console);
}

void breakStop(Console& console) {
    lineEnd(console.screen);
    writeField(console.screen, "*Break*", false);
    endProgram(console);
}

}  // namespace keylark
