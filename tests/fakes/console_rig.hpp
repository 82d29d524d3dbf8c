// The console on the fake platform, started as the program starts it, with
// a fresh drill state beside it: what the tests of the console's and the
// drill's parts run on.
#pragma once

#include "console/console.hpp"
#include "drill/driver.hpp"
#include "fakes/fake_platform.hpp"

namespace keylark::fakes {

struct ConsoleRig {
    ConsoleRig() { startConsole(console); }
    ConsoleRig(const ConsoleRig&) = delete;
    ConsoleRig& operator=(const ConsoleRig&) = delete;

    FakePlatform fake;
    Console console{fake.platform()};
    DrillState state;
};

}  // namespace keylark::fakes
