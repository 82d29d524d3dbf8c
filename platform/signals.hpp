// Signals while keylark has the terminal. Signals that end the program put
// the terminal back first. Those sent from outside (terminate, hang-up,
// interrupt and quit) are then only noted: the program's own flow ends the
// run, finishes its work and ends the process as the signal would have. The
// crashes end it at once as they would have. The window size, a suspension sent from
// outside and the return from one are only noted. A byte on the wake pipe
// interrupts the program's sleep so that its own thread acts on what was
// noted.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace keylark {

// What the handlers put back, prepared before the terminal is changed at
// all: the bytes that restore it (keypad, attributes, cursor) and the
// settings from before the run. From now on an ending signal restores them.
void prepareRestore(std::string_view bytes, const termios& saved);
// The settings from before the run.
const termios& savedSettings();
// The cursor move that an ending signal sends before the restore bytes, to
// leave the shell's prompt below the drill; prepared again whenever the
// terminal's size changes.
void prepareSignalPark(std::string_view bytes);
// Sends the restore bytes and the saved settings, unless that was done
// already since the restore was last armed.
void putTerminalBack();
// The same for an ending signal, with the cursor moved below the drill first.
void putTerminalBackBelowDrill();
// The saved settings only, for a suspension whose bytes were just sent:
// afterwards an ending signal has nothing more to restore.
void putSettingsBack();
// After the terminal is taken again: an ending signal restores it once more.
void rearmRestore();

// Installs the handlers: the ending signals (terminate, hang-up, interrupt,
// quit and the crashes) and the noted ones (window size, suspension, return).
// A signal the shell set to be ignored stays ignored, except the window size
// and the return from a suspension.
void installSignalHandlers();
// Gives the handled signals back their dispositions from before the run.
void removeSignalHandlers();
// The signals that come from outside, to hold back while the terminal is
// being put back or a thread is started that must never take them.
sigset_t outsideSignals();

// The signal from outside that came (terminate, hang-up, interrupt or
// quit), noted for the program's flow to end the run on; 0 while none has.
// The first one counts.
int endingSignalNoted();
// Waits up to timeoutMs for a hang-up signal when one is handled (not
// ignored), and returns the ending signal noted by then, 0 when none came.
// A terminal closed from the other side fails its reads a moment before the
// kernel sends the hang-up, so a program that finds its terminal gone waits
// this long to end as the hang-up, whichever came first.
int awaitHangupSignal(int timeoutMs);
// Those four, the signals that endingSignalNoted tells of.
sigset_t notedEndingSignals();
// Ends the process as signalNumber does by default, however it is set to be
// handled or held back now.
[[noreturn]] void endAsSignal(int signalNumber);

// The signals that are only noted, until the program takes them.
enum class NotedSignal { Resized, SuspendRequested, Continued };
// Whether any noted signal waits to be taken.
bool anySignalNoted();
// Whether the signal came since it was last taken; takes it.
bool takeSignal(NotedSignal signal);
// Whether a return from suspension came after the last suspension request,
// noted or still held back: the stop asked for is over before it began. A
// return that comes while a stop is still pending is dropped by the kernel,
// so the program must not stop itself after one. Ask with the outside
// signals held back.
bool continuedSinceSuspendRequest();

// The wake pipe, both ends non-blocking and closed on exec; false when no
// pipe can be made.
bool openWakePipe();
// Closes it and forgets the signals not yet taken.
void closeWakePipe();
// The end to watch for a wake.
int wakePipeReadEnd();
// Empties the pipe, so that a wake already acted on does not wake the next
// sleep.
void drainWakePipe();

// Writes all of bytes to fd: retries after EINTR, waits with poll for room
// after EAGAIN, continues after a partial write. False on any other error.
// It calls only write and poll, so the handlers use it too.
bool writeAll(int fd, std::string_view bytes);

}  // namespace keylark
