#include "console/console.hpp"

#include <algorithm>

namespace keylark {

void startConsole(Console& console) {
    resetScreen(console.screen);
    console.screen.bell = [&console] { beep(console); };
    invalidateShown(console.shown);
    setKeyStrings(console.keys, console.platform.keyStrings ? console.platform.keyStrings()
                                                            : std::vector<KeyString>{});
    console.functionKeys = FunctionKeys{};
    console.player = NotePlayer{};
    console.openFiles.clear();
}

void presentScreen(Console& console) {
    renderScreen(console.screen, console.shown, console.platform);
}

namespace {

FileOpenResult keepOpen(Console& console, FileOpenResult result) {
    if (result.ok()) console.openFiles.push_back(result.handle);
    return result;
}

}  // namespace

FileOpenResult openConsoleFile(Console& console, char drive, std::string_view name) {
    return keepOpen(console, console.platform.openFile(drive, name));
}

FileOpenResult openConsolePath(Console& console, std::string_view path) {
    return keepOpen(console, console.platform.openPath(path));
}

void closeConsoleFile(Console& console, int handle) {
    auto open = std::find(console.openFiles.begin(), console.openFiles.end(), handle);
    if (open == console.openFiles.end()) return;
    console.openFiles.erase(open);
    console.platform.closeFile(handle);
}

}  // namespace keylark
