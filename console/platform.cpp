#include "console/platform.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace keylark {

namespace {

// Throws when a member is empty, naming it.
template <typename Member>
void require(const Member& member, const char* name) {
    if (!member) throw std::logic_error(std::string("the platform record has no ") + name);
}

// Fills member with a procedure that throws, naming it.
template <typename Result, typename... Arguments>
void refuseCalls(std::function<Result(Arguments...)>& member, const char* name) {
    // The lambda keeps the pointer, not a copy of the text, so name must outlive the member; the
    // callers here pass string literals. The written return type is needed because a body that
    // only throws would deduce void, which does not fit a member that returns a value.
    member = [name](Arguments...) -> Result {
        throw std::logic_error(std::string("the platform has no ") + name + " before the terminal is open");
    };
}

}  // namespace

// Stops at the first empty member in this order: with placeCursor and flush both empty, the error
// names terminal.placeCursor.
void requireComplete(const PlatformTerminal& terminal) {
    require(terminal.drawRun, "terminal.drawRun");
    require(terminal.placeCursor, "terminal.placeCursor");
    require(terminal.flush, "terminal.flush");
    require(terminal.ringBell, "terminal.ringBell");
    require(terminal.useRows, "terminal.useRows");
}

void requireComplete(const Platform& platform) {
    requireComplete(platform.terminal);
    require(platform.keys.readInput, "keys.readInput");
    require(platform.keys.waitForInput, "keys.waitForInput");
    require(platform.keys.waitForTime, "keys.waitForTime");
    require(platform.keys.keyStrings, "keys.keyStrings");
    require(platform.clock.localTime, "clock.localTime");
    require(platform.clock.monotonicMicros, "clock.monotonicMicros");
    require(platform.tone.available, "tone.available");
    require(platform.tone.startTone, "tone.startTone");
    require(platform.tone.stopTone, "tone.stopTone");
    require(platform.files.openFile, "files.openFile");
    require(platform.files.openPath, "files.openPath");
    require(platform.files.readFile, "files.readFile");
    require(platform.files.seekFile, "files.seekFile");
    require(platform.files.closeFile, "files.closeFile");
    require(platform.files.fileIdentity, "files.fileIdentity");
}

// A procedure added to the checks above needs a line here too, or this record fails them.
Platform filesOnlyPlatform(PlatformFiles files) {
    Platform platform;
    refuseCalls(platform.terminal.drawRun, "terminal.drawRun");
    refuseCalls(platform.terminal.placeCursor, "terminal.placeCursor");
    refuseCalls(platform.terminal.flush, "terminal.flush");
    refuseCalls(platform.terminal.ringBell, "terminal.ringBell");
    refuseCalls(platform.terminal.useRows, "terminal.useRows");
    refuseCalls(platform.keys.readInput, "keys.readInput");
    refuseCalls(platform.keys.waitForInput, "keys.waitForInput");
    refuseCalls(platform.keys.waitForTime, "keys.waitForTime");
    refuseCalls(platform.keys.keyStrings, "keys.keyStrings");
    refuseCalls(platform.clock.localTime, "clock.localTime");
    refuseCalls(platform.clock.monotonicMicros, "clock.monotonicMicros");
    refuseCalls(platform.tone.available, "tone.available");
    refuseCalls(platform.tone.startTone, "tone.startTone");
    refuseCalls(platform.tone.stopTone, "tone.stopTone");
    // Taken over unchecked: an empty file procedure stays empty until requireComplete finds it.
    platform.files = std::move(files);
    return platform;
}

}  // namespace keylark
