// The real platform: the user's terminal through terminfo, raw keyboard input,
// the system clocks, the tone output and the lesson files on disk.
#pragma once

namespace keylark {

// Runs keylark on the terminal of standard input and output and returns the
// process exit status. Restores the terminal on every way out.
int runOnTerminal();

}  // namespace keylark
