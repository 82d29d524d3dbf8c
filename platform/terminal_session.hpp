// The real platform: the user's terminal through terminfo, raw keyboard input,
// the system clocks, the tone output and the lesson files on disk.
#pragma once

#include <functional>
#include <string>

#include "console/devices.hpp"

namespace keylark {

// Runs a program over the real platform on the terminal of standard input and
// output and returns the process exit status. Checks that standard input and
// output are a terminal of a known type (else one line on standard error and
// status 1, with nothing touched), sets the terminal up, runs program with the
// real platform and puts the terminal back however the program ends: by
// returning, by an exception (its text on standard error, status 1), by the
// terminal hanging up or failing (status 1, without a word) or by a signal
// (which then ends the process as it would have).
//
// Meanwhile the platform opens the tone output on a thread of its own
// (tone.available says once it is open), shows a notice instead of the drill
// while the terminal is smaller than it needs (80x24, or 80x25 while row 25
// holds something), and gives the terminal back to the shell for a SIGTSTP
// from outside, taking it again on SIGCONT. When the terminal is large enough
// again, or taken back, it is cleared and waitForInput tells the program to
// paint it again.
int runOnTerminal(const std::function<int(Devices&)>& program);

// Whether the user's locale encodes characters in UTF-8, from the locale
// variables in their order of precedence (LC_ALL, LC_CTYPE, LANG; the first
// that is set and not empty decides).
bool localeIsUtf8();

// Whether standard output is a terminal, and its width in columns (0 when
// it is not one or tells none).
bool standardOutputIsTerminal();
int standardOutputWidth();
// Today's local date, "2024-12-24".
std::string localToday();

struct TerminalRun {
    TerminalEnding ending = TerminalEnding::Failed;
    int exitStatus = 1;
    int signalNumber = 0;  // the signal, for TerminalEnding::Signal
};

// runOnTerminal in two steps, for a caller with work to do after the terminal
// is restored and before the process ends: runProgramOnTerminal returns with
// the terminal put back, and with terminate and hang-up held back, so that
// neither cuts that work short; finishTerminalRun then ends the process by
// the signal that ended the run, or lets in one that came meanwhile.
TerminalRun runProgramOnTerminal(const std::function<int(Devices&)>& program);
void finishTerminalRun(const TerminalRun& run);

}  // namespace keylark
