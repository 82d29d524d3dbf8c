#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "console/console.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

// A record with a member left empty is refused when the console is made,
// not when the member is first needed, which may be deep in a run.
TEST(DevicesRecord, AConsoleRefusesARecordWithAMemberMissing) {
    struct MissingCase {
        const char* name;
        std::function<void(Devices&)> clear;
    };
    const MissingCase cases[] = {
        {"terminal.ringBell", [](Devices& p) { p.terminal.ringBell = nullptr; }},
        {"keys.waitForInput", [](Devices& p) { p.keys.waitForInput = nullptr; }},
        {"clock.localTime", [](Devices& p) { p.clock.localTime = nullptr; }},
        {"tone.available", [](Devices& p) { p.tone.available = nullptr; }},
        {"files.closeFile", [](Devices& p) { p.files.closeFile = nullptr; }},
        {"files.seekFile", [](Devices& p) { p.files.seekFile = nullptr; }},
    };
    for (const MissingCase& row : cases) {
        SCOPED_TRACE(row.name);
        fakes::FakeDevices fake;
        row.clear(fake.devices());
        try {
            Console console(fake.devices());
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& refused) {
            EXPECT_EQ(refused.what(), std::string("the devices record has no ") + row.name);
        }
    }
    fakes::FakeDevices complete;
    EXPECT_NO_THROW(Console console(complete.devices()));
}

// Before the terminal is open only the files may be used: the record is
// complete, and a call of any other part is refused by name.
TEST(DevicesRecord, AFilesOnlyRecordServesFilesAndRefusesTheRest) {
    fakes::FakeDevices fake;
    fake.drives['a']["keylrk.dta"].content = "line\r\n";
    Devices files = filesOnlyDevices(fake.devices().files);
    Console console(files);
    FileOpenResult opened = openConsoleFile(console, 'a', "keylrk.dta");
    EXPECT_TRUE(opened.ok());
    closeConsoleFile(console, opened.handle);
    EXPECT_THROW(presentScreen(console), std::logic_error);
    try {
        files.terminal.flush();
        ADD_FAILURE() << "flushed without a terminal";
    } catch (const std::logic_error& refused) {
        EXPECT_EQ(refused.what(), std::string("the devices have no terminal.flush before the terminal is open"));
    }
    EXPECT_THROW(files.tone.available(), std::logic_error);
}

}  // namespace
}  // namespace keylark
