// The console on the fake devices, started as the program starts it, with
// a fresh drill state beside it: what the tests of the console's and the
// drill's parts run on.
#pragma once

#include "console/console.hpp"
#include "drill/driver.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark::fakes {

struct ConsoleRig {
    ConsoleRig() { startConsole(console); }
    ConsoleRig(const ConsoleRig&) = delete;
    ConsoleRig& operator=(const ConsoleRig&) = delete;

    FakeDevices fake;
    Console console{fake.devices()};
    DrillState state;
};

}  // namespace keylark::fakes
