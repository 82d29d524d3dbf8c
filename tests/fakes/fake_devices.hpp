// Devices made of fakes, so that the whole program runs inside a test: a
// terminal that keeps an 80x25 grid, a keyboard fed from a script, a clock the
// script moves forward, a speaker that writes down its tones, and lesson files
// served from memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/devices.hpp"
#include "console/text_screen.hpp"

namespace keylark::fakes {

// Thrown when the program waits for a key after the script has run out, so a
// test that forgets its last key fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the program is still waiting after the last scripted key") {}
};

// The bytes of F1 in the fake terminal's key table.
inline const std::string f1Key = "\x1bOP";

struct FakeTerminal {
    std::array<std::array<Cell, 80>, 25> grid{};
    bool cursorVisible = true;
    int cursorRow = 1;
    int cursorColumn = 1;
    int bells = 0;
    int flushes = 0;
    int rowsUsed = 0;  // the rows the console last said it uses; 0 before it said
    std::size_t runsDrawn = 0;
    std::size_t cellsDrawn = 0;
};

struct ToneEvent {
    std::int64_t atMicros;
    int toneHz;  // 0: the tone output fell silent
    friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
};

struct ScriptedBytes {
    std::int64_t atMicros;
    std::string bytes;
};

// A served file. Its change time moves with its content, as a real file's
// moves with every write, and by changedNanos on its own (a chmod); its
// modification time is whatever the test sets, so that a file rewritten
// with its modification time put back can be served.
struct FakeFile {
    std::string content;
    std::string openError;  // when set, opening fails with this message
    std::string readError;  // when set, reading fails with this message
    std::int64_t modifiedNanos = 0;
    std::int64_t changedNanos = 0;
};

class FakeDevices {
public:
    FakeDevices();

    // The devices record bound to this fake.
    Devices& devices() { return devices_; }

    // Clock. The local time starts at startTime when the steady clock reads 0.
    void setStartTime(LocalTime startTime) { startTime_ = startTime; }
    LocalTime localTimeAt(std::int64_t micros) const;
    std::int64_t now() const { return nowMicros_; }
    void advance(std::int64_t micros) { nowMicros_ += micros; }

    // Keys. bytesAt queues bytes that arrive at an absolute time; type queues
    // them gapMicros after the last scripted bytes, each byte on its own.
    void bytesAt(std::int64_t atMicros, std::string bytes);
    void type(std::string_view text, std::int64_t gapMicros = 200'000);
    // The same, all bytes arriving together (an escape sequence).
    void press(std::string bytes, std::int64_t gapMicros = 200'000);
    std::int64_t lastScriptedMicros() const { return lastScripted_; }
    bool scriptDone() const { return script_.empty() && arrived_.empty(); }

    // Files: drives['d']["keylrk.dta"] = {...}, and by host path for
    // openPath: hostFiles["/home/me/notes.txt"] = {...}.
    std::map<char, std::map<std::string, FakeFile>> drives;
    std::map<std::string, FakeFile> hostFiles;
    // "d:keylrk.dta" for every open of a name on a drive tried, the path
    // for every open of a host path.
    std::vector<std::string> openedPaths;
    int openFileCount() const { return static_cast<int>(openFiles_.size()); }
    // Bytes of served files delivered by reads so far, every file together.
    std::uint64_t bytesRead = 0;

    FakeTerminal terminal;
    // The terminal loses what it shows, as a real one does when it is
    // resized or given back after a suspension: every cell goes blank and
    // the next wait for input reports that it must be painted again.
    void loseScreen();
    // The tones the console started and stopped, whether or not a device
    // was open to sound them.
    std::vector<ToneEvent> tones;
    // Whether a tone device is open; without one the console rings the bell
    // for its beeps.
    bool toneAvailable = true;
    // How long the program may wait past the end of the script.
    std::int64_t idleLimitMicros = 10LL * 60 * 1'000'000;
    // Counts of each kind of wait, for tests of the waiting loops.
    std::size_t waits = 0;
    std::size_t emptyReads = 0;
    // Called as each scripted entry arrives, before the program reads its
    // bytes: the terminal then shows what the keys before it left there.
    std::function<void(const std::string& bytes)> onArrive;
    // Called with the capacity of every read of the keyboard, before it.
    std::function<void(std::size_t capacity)> onRead;

private:
    void arrive();
    WaitResult wait(std::int64_t timeoutMicros, bool wakeOnInput);
    FileOpenResult openServed(const FakeFile& file);

    Devices devices_;
    LocalTime startTime_{2024, 12, 21, 9, 5, 7, 0};
    std::int64_t nowMicros_ = 0;
    std::deque<ScriptedBytes> script_;
    std::string arrived_;
    std::int64_t lastScripted_ = 0;
    std::int64_t idleSince_ = -1;
    std::size_t readsWithoutTime_ = 0;
    std::int64_t lastReadMicros_ = -1;
    bool screenLost_ = false;
    struct OpenFile {
        const FakeFile* file;
        std::size_t offset;
    };
    std::map<int, OpenFile> openFiles_;
    int nextHandle_ = 3;
};

// The cells of an 80x25 screen, as the fake terminal and the screen model
// both hold them.
using CellGrid = decltype(FakeTerminal::grid);
static_assert(std::is_same_v<CellGrid, decltype(TextScreen::cells)>);

// Text of a row, columns first to last (1-based): one byte a cell, the code
// page 437 code.
std::string rowText(const CellGrid& cells, int row, int first = 1, int last = 80);
inline std::string rowText(const FakeTerminal& terminal, int row, int first = 1, int last = 80) {
    return rowText(terminal.grid, row, first, last);
}

// An 80-column row of blanks with text from column on: an expected row.
inline std::string placed(int column, std::string_view text) {
    std::string row(80, ' ');
    row.replace(column - 1, text.size(), text);
    return row;
}

// Attributes as two hex digits each, separated by blanks: "07 70 F0".
template <class Attributes>
std::string attributeHex(const Attributes& attributes) {
    std::string text;
    for (auto attribute : attributes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(attribute));
        if (!text.empty()) text += ' ';
        text += hex;
    }
    return text;
}

// The attributes of a row, columns first to last, in the same form.
std::string rowAttributes(const CellGrid& cells, int row, int first = 1, int last = 80);
inline std::string rowAttributes(const FakeTerminal& terminal, int row, int first = 1, int last = 80) {
    return rowAttributes(terminal.grid, row, first, last);
}

}  // namespace keylark::fakes
