// The real platform: the user's terminal through terminfo, raw keyboard input,
// the system clocks, the tone output and the lesson files on disk.
#pragma once

#include <functional>

#include "console/platform.hpp"

namespace keylark {

// Runs keylark on the terminal of standard input and output and returns the
// process exit status. Restores the terminal on every way out.
int runOnTerminal();

// The same for any program over the platform: checks that standard input and
// output are a terminal of a known type (else one line on standard error and
// status 1, with nothing touched), sets the terminal up, runs program with the
// real platform and puts the terminal back however the program ends: by
// returning, by an exception (its text on standard error, status 1) or by a
// signal (which then ends the process as it would have).
int runOnTerminal(const std::function<int(Platform&)>& program);

}  // namespace keylark
