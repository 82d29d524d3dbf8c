// Many drills ending at once over one history: each in a pseudo-terminal of
// its own, every one with the same fresh XDG_STATE_HOME, brought to its
// first line, a few keys typed, then all sent to the farewell screen and
// ended with Enter together, so that their writers of the history meet.
// Every drill must leave exactly one run behind; this is the one step of
// pty_bench that can fail.
#pragma once

#include <string>
#include <vector>

#include "session.hpp"

namespace keylark::bench {

struct ConcurrentDrills {
    int asked = 0;  // drills to run; 0: the step is left out
    int started = 0;  // spawned
    int atFirstLine = 0;  // showed their first lesson line
    int atFarewell = 0;  // showed the farewell screen after ESC
    int exitedZero = 0;  // ended by themselves with status 0
    long long recorded = -1;  // rows of the runs table; -1 when the history could not be read
    int drillsRecorded = 0;  // drills with at least one run
    int recordedTwice = 0;  // drills with more than one run
    double sendSpanMs = notMeasured;  // from the first ending Enter written to the last
    double endingMs = notMeasured;  // from the first ending Enter written to the last exit seen
    double firstExitMs = notMeasured;  // from the first ending Enter written to the first exit seen
    bool passed = false;  // every drill recorded, none twice
    std::vector<std::string> problems;
};

// Runs count drills of the keylark at binary together and counts the runs
// they leave in their history.
ConcurrentDrills runConcurrentDrills(const std::string& binary, int count);

}  // namespace keylark::bench
