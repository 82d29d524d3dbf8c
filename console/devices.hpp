// The devices record: everything keylark needs from the world outside the
// program, as one record of procedures in five parts: the terminal (cells,
// cursor, bell), the keys (bytes typed, the wait for them, the terminal's key
// strings), the clocks, the tone output and the lesson files. The terminal
// session of platform/, which main.cpp starts, fills it for the user's
// terminal; tests fill it with the fakes of tests/fakes.
//
// The parts carry out and report; they decide nothing. The terminal session
// sends the cells it is given without keeping a copy, says whether a tone
// device is open without choosing a stand-in, and reports that the terminal
// must be painted again without painting it. The console decides: what the
// terminal shows (its ShownScreen), when the bell stands in for a beep, how
// bytes become keys.
//
// Every member is required. The console checks the record when it is made
// (requireComplete); a record with a member missing is a programming error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keylark {

// One character cell: a code page 437 character and its PC text attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The local time of day and date, as the wall clock gives them, with the
// local offset from UTC in force at that moment.
struct LocalTime {
    int year = 2000;  // four digits
    int month = 1;  // 1-12
    int day = 1;  // 1-31
    int hour = 0;  // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-59
    int microsecond = 0;  // 0-999999
    int utcOffsetSeconds = 0;  // east of UTC positive: +3600 for UTC+01:00
};

// A key string the terminal sends, and the key it stands for: a PC scan
// code, or for a key of the numeric keypad the character it types.
struct KeyString {
    std::string bytes;
    std::uint8_t scanCode = 0;
    std::uint8_t character = 0;  // a keypad key's: Enter 13, a digit or an operator; else 0
};

// Result of opening a lesson file: a handle of the files' own, or the
// reason it failed, in the words the fatal stop shows ("File not found").
struct FileOpenResult {
    int handle = -1;
    std::string error;
    bool ok() const { return handle >= 0; }
};

// Result of reading from an open file: bytes read (0 at the end of the data),
// or the reason the read failed. Before the bytes read, a read may pass over
// a hole of a sparse file, a run of 0 bytes the file system does not store:
// those are counted, not delivered.
struct FileReadResult {
    std::size_t count = 0;
    std::string error;
    std::uint64_t zerosSkipped = 0;  // bytes of 0 passed over before the bytes read
    bool ok() const { return error.empty(); }
};

// What tells one state of a file from another: the same file (device and
// inode) of the same size, modified and changed at the same moments. The
// modification time can be put back by anyone who writes the file; the
// change time (of its data or of its inode) moves with every write and with
// every setting of the times, and no one can put it back.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanos = 0;
    std::int64_t changedNanos = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the terminal reported while the program waited: nothing, or that it
// has lost what it showed (it was resized, or given back after a suspension)
// and must be painted again from the screen model.
enum class WaitResult { Unchanged, RepaintNeeded };

// The terminal. What it shows is the console's record; the device only
// remembers where it left the terminal's cursor and attributes, so that it
// never sends them twice.
struct TerminalDevice {
    // A run of cells on one row, starting at row and column (1-based).
    std::function<void(int row, int column, std::span<const Cell> cells)> drawRun;
    // Where the terminal cursor stands and whether it is shown (1-based).
    std::function<void(bool visible, int row, int column)> placeCursor;
    // Sends everything drawn since the last flush, in one write.
    std::function<void()> flush;
    // The terminal bell (BEL), sent at once.
    std::function<void()> ringBell;
    // The rows of the screen the terminal must show from now on: 24 while
    // row 25 (the hidden key line) holds nothing, else 25. True when the
    // terminal was cleared for the change and must be painted whole.
    std::function<bool(int rows)> useRows;
};

// The keyboard, through the terminal.
struct KeysDevice {
    // Copies up to capacity bytes typed so far into buffer and returns how
    // many; never waits.
    std::function<std::size_t(char* buffer, std::size_t capacity)> readInput;
    // Sleeps until input is waiting or the timeout (microseconds) has passed,
    // whichever comes first; a terminal that must be painted again ends the
    // sleep at once. A timeout of 0 only checks.
    std::function<WaitResult(std::int64_t timeoutMicros)> waitForInput;
    // Sleeps until the timeout (microseconds) has passed, whether or not
    // input is waiting: for a program that takes no more input for now. A
    // terminal that must be painted again ends the sleep at once, as above.
    std::function<WaitResult(std::int64_t timeoutMicros)> waitForTime;
    // The key strings of the terminal's function, cursor and editing keys
    // and of its numeric keypad, read once when the console starts.
    std::function<std::vector<KeyString>()> keyStrings;
};

// The local time of day and date, and a steady clock in microseconds for key
// timing and the note player's ticks.
struct ClockDevice {
    std::function<LocalTime()> localTime;
    std::function<std::int64_t()> monotonicMicros;
};

// The tone output: a square wave of toneHz, or silence. Without a device
// open the tones go unheard. The device may open some time after the start
// (it opens on a thread of its own), or fail for good.
struct ToneDevice {
    // Whether a tone device is open now.
    std::function<bool()> available;
    std::function<void(int toneHz)> startTone;
    std::function<void()> stopTone;
};

// Lesson files. Opens name on a drive letter 'a'-'h' for reading, never
// blocking; a drive with no place, a missing file, a directory or a device
// are all failures.
struct FilesDevice {
    std::function<FileOpenResult(char drive, std::string_view name)> openFile;
    // Opens a path of the host as the user gave it (a file named on the
    // command line), with the same rules: only a regular file opens, and
    // opening never blocks.
    std::function<FileOpenResult(std::string_view path)> openPath;
    std::function<FileReadResult(int handle, char* buffer, std::size_t capacity)> readFile;
    // Moves the place of the next read to offset bytes from the start of the
    // file; false when the file cannot be positioned.
    std::function<bool(int handle, std::uint64_t offset)> seekFile;
    std::function<void(int handle)> closeFile;
    // The identity of an open file as it is now; none when the file system
    // cannot tell.
    std::function<std::optional<FileIdentity>(int handle)> fileIdentity;
};

struct Devices {
    TerminalDevice terminal;
    KeysDevice keys;
    ClockDevice clock;
    ToneDevice tone;
    FilesDevice files;
};

// How a run on the terminal ended: the program returned, the terminal went
// away, a signal from outside (terminate, hang-up, interrupt, quit) came, or
// the run could not start or go on (its reason already on standard error).
enum class TerminalEnding { Returned, LostTerminal, Signal, Failed };

// Throws std::logic_error naming the first member left empty.
void requireComplete(const TerminalDevice& terminal);
void requireComplete(const Devices& devices);

// The record for work done before the terminal is open, such as checking a
// lesson file named on the command line: the files as given, and every other
// member refusing to be called (std::logic_error naming it), as calling one
// then is a programming error.
Devices filesOnlyDevices(FilesDevice files);

}  // namespace keylark
