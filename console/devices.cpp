#include "console/devices.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace keylark {

namespace {

// Throws when a member is empty, naming it.
template <typename Member>
void require(const Member& member, const char* name) {
    if (!member) throw std::logic_error(std::string("the devices record has no ") + name);
}

// Fills member with a procedure that throws, naming it.
template <typename Result, typename... Arguments>
void refuseCalls(std::function<Result(Arguments...)>& member, const char* name) {
    member = [name](Arguments...) -> Result {
        throw std::logic_error(std::string("the devices have no ") + name + " before the terminal is open");
    };
}

}  // namespace

void requireComplete(const TerminalDevice& terminal) {
    require(terminal.drawRun, "terminal.drawRun");
    require(terminal.placeCursor, "terminal.placeCursor");
    require(terminal.flush, "terminal.flush");
    require(terminal.ringBell, "terminal.ringBell");
    require(terminal.useRows, "terminal.useRows");
}

void requireComplete(const Devices& devices) {
    requireComplete(devices.terminal);
    require(devices.keys.readInput, "keys.readInput");
    require(devices.keys.waitForInput, "keys.waitForInput");
    require(devices.keys.waitForTime, "keys.waitForTime");
    require(devices.keys.keyStrings, "keys.keyStrings");
    require(devices.clock.localTime, "clock.localTime");
    require(devices.clock.monotonicMicros, "clock.monotonicMicros");
    require(devices.tone.available, "tone.available");
    require(devices.tone.startTone, "tone.startTone");
    require(devices.tone.stopTone, "tone.stopTone");
    require(devices.files.openFile, "files.openFile");
    require(devices.files.openPath, "files.openPath");
    require(devices.files.readFile, "files.readFile");
    require(devices.files.closeFile, "files.closeFile");
    require(devices.files.fileIdentity, "files.fileIdentity");
}

Devices filesOnlyDevices(FilesDevice files) {
    Devices devices;
    refuseCalls(devices.terminal.drawRun, "terminal.drawRun");
    refuseCalls(devices.terminal.placeCursor, "terminal.placeCursor");
    refuseCalls(devices.terminal.flush, "terminal.flush");
    refuseCalls(devices.terminal.ringBell, "terminal.ringBell");
    refuseCalls(devices.terminal.useRows, "terminal.useRows");
    refuseCalls(devices.keys.readInput, "keys.readInput");
    refuseCalls(devices.keys.waitForInput, "keys.waitForInput");
    refuseCalls(devices.keys.waitForTime, "keys.waitForTime");
    refuseCalls(devices.keys.keyStrings, "keys.keyStrings");
    refuseCalls(devices.clock.localTime, "clock.localTime");
    refuseCalls(devices.clock.monotonicMicros, "clock.monotonicMicros");
    refuseCalls(devices.tone.available, "tone.available");
    refuseCalls(devices.tone.startTone, "tone.startTone");
    refuseCalls(devices.tone.stopTone, "tone.stopTone");
    devices.files = std::move(files);
    return devices;
}

}  // namespace keylark
