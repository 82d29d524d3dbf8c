// The real platform: the user's terminal through terminfo, raw keyboard input,
// the system clocks, the tone output and the lesson files on disk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/devices.hpp"
#include "platform/terminfo.hpp"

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
    // For a run that returned: the terminal as it was left, at its last
    // known size, and where the program left its cursor.
    std::optional<TerminalCapabilities> terminal;
    int cursorRow = 1;
    int cursorColumn = 1;
};

// runOnTerminal in two steps, for a caller with work to do after the terminal
// is restored and before the process ends: runProgramOnTerminal returns with
// the terminal put back, and with the signals from outside held back, so that
// neither cuts that work short; finishTerminalRun then ends the process by
// the signal that ended the run, or lets in one that came meanwhile.
TerminalRun runProgramOnTerminal(const std::function<int(Devices&)>& program);
void finishTerminalRun(const TerminalRun& run);

// Writes lines after the final screen of a run that returned, between its
// last two steps: on the rows from firstRow on, where that screen is blank,
// each cut to the terminal's width, through terminfo; the cursor then goes
// back where the program left it, so that the final screen stays whole and
// the shell's prompt comes below the lines. True when every line was shown;
// false for a run that did not return, a terminal without the rows for them,
// or one that takes no more output.
bool showLinesAfterFinalScreen(const TerminalRun& run, const std::vector<std::string>& lines, int firstRow);

// Whether standard error is the terminal the drill runs on (standard
// output's), or goes elsewhere (a file, a pipe, another terminal).
bool standardErrorIsRunTerminal();

}  // namespace keylark
