// A whole run of the program on the fake devices, with the fake as it stood
// each time a scripted entry arrived: the terminal, the time and how many
// files were open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drill/driver.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark::fakes {

struct RecordedRun {
    std::vector<FakeTerminal> looks;
    std::vector<std::int64_t> times;
    std::vector<int> openFiles;
    int status = -1;
};

// Runs the program over the fake's script with settings.
inline RecordedRun runRecorded(FakeDevices& fake, const DrillSettings& settings = drillSettings) {
    RecordedRun run;
    fake.onArrive = [&](const std::string&) {
        run.looks.push_back(fake.terminal);
        run.times.push_back(fake.now());
        run.openFiles.push_back(fake.openFileCount());
    };
    run.status = runKeylark(fake.devices(), settings);
    fake.onArrive = nullptr;
    return run;
}

}  // namespace keylark::fakes
