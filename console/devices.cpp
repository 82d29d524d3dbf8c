/*
 * Checks a devices record for empty members, or builds one whose members throw when called. Both
 * jobs walk the same member list and differ only in the visitor passed: one reads each member, the
 * other overwrites it. A member added to the record but not to the list would go unchecked and
 * stay empty in a files-only record.
 */
#include "console/devices.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace keylark {

namespace {

// Hands every member of the terminal part, then of the whole record, with
// its name to visit: the one list of the record's members.
template <typename Terminal, typename Visit>
void forEachTerminalMember(Terminal& terminal, Visit&& visit) {
    visit(terminal.drawRun, "terminal.drawRun");
    visit(terminal.placeCursor, "terminal.placeCursor");
    visit(terminal.flush, "terminal.flush");
    visit(terminal.ringBell, "terminal.ringBell");
    visit(terminal.useRows, "terminal.useRows");
}

// Record is deduced as const Devices for the check and as plain Devices for the fill, so one list
// serves both.
template <typename Record, typename Visit>
void forEachMember(Record& devices, Visit&& visit) {
    forEachTerminalMember(devices.terminal, visit);
    visit(devices.keys.readInput, "keys.readInput");
    visit(devices.keys.waitForInput, "keys.waitForInput");
    visit(devices.keys.waitForTime, "keys.waitForTime");
    visit(devices.keys.keyStrings, "keys.keyStrings");
    visit(devices.clock.localTime, "clock.localTime");
    visit(devices.clock.monotonicMicros, "clock.monotonicMicros");
    visit(devices.tone.available, "tone.available");
    visit(devices.tone.startTone, "tone.startTone");
    visit(devices.tone.stopTone, "tone.stopTone");
    visit(devices.files.openFile, "files.openFile");
    visit(devices.files.openPath, "files.openPath");
    visit(devices.files.readFile, "files.readFile");
    visit(devices.files.seekFile, "files.seekFile");
    visit(devices.files.closeFile, "files.closeFile");
    visit(devices.files.fileIdentity, "files.fileIdentity");
}

// Throws when a member is empty, naming it.
struct Require {
    template <typename Member>
    void operator()(const Member& member, const char* name) const {
        // The walk stops at the first empty member, in list order.
        if (!member) throw std::logic_error(std::string("the devices record has no ") + name);
    }
};

// Fills a member with a procedure that throws, naming it.
struct RefuseCalls {
    template <typename Result, typename... Arguments>
    void operator()(std::function<Result(Arguments...)>& member, const char* name) const {
        // The procedure keeps only the pointer, so name must outlive the record; the list passes
        // string literals, which do. The stated Result is needed because a body that only throws
        // would deduce void.
        member = [name](Arguments...) -> Result {
            throw std::logic_error(std::string("the devices have no ") + name + " before the terminal is open");
        };
    }
};

}  // namespace

void requireComplete(const TerminalDevice& terminal) { forEachTerminalMember(terminal, Require{}); }

void requireComplete(const Devices& devices) { forEachMember(devices, Require{}); }

Devices filesOnlyDevices(FilesDevice files) {
    Devices devices;
    // The refusals go in first: filling after the move would overwrite the given files too.
    forEachMember(devices, RefuseCalls{});
    devices.files = std::move(files);
    return devices;
}

}  // namespace keylark
