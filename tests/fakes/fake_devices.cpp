/*
 * Runs a console program against memory alone: the constructor fills a Devices record with
 * closures that draw into a grid, feed scripted keys, note tones and serve files from maps. One
 * simulated clock, nowMicros_, ties them together; wait and advance move it, not real time.
 * Scripted bytes stay in script_ until arrive finds them due, then sit in arrived_ until a read
 * takes them. Misuse such as drawing off the grid or polling without a wait throws, so that a test
 * fails instead of hanging.
 */
#include "fakes/fake_devices.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace keylark::fakes {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// characters reach tolower as unsigned char, since a negative char would be undefined there.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

// The closures hold this object's address, so a FakeDevices must stay where it was built: the
// devices of a copy would still act on the original.
FakeDevices::FakeDevices() {
    devices_.terminal.drawRun = [this](int row, int column, std::span<const Cell> cells) {
        // Rows and columns count from 1, so the last cell falls in column + size - 1: 80 cells
        // from column 1 end at 80 and pass, from column 2 they end at 81 and throw. The check
        // comes before the copy, which has no bounds of its own.
        if (row < 1 || row > 25 || column < 1 || column + static_cast<int>(cells.size()) - 1 > 80)
            throw std::logic_error("drawRun outside the 80x25 area");
        std::copy(cells.begin(), cells.end(), terminal.grid[row - 1].begin() + (column - 1));
        terminal.runsDrawn++;
        terminal.cellsDrawn += cells.size();
    };
    devices_.terminal.placeCursor = [this](bool visible, int row, int column) {
        terminal.cursorVisible = visible;
        terminal.cursorRow = row;
        terminal.cursorColumn = column;
    };
    devices_.terminal.ringBell = [this] { terminal.bells++; };
    devices_.terminal.useRows = [this](int rows) {
        terminal.rowsUsed = rows;
        return false;
    };
    devices_.terminal.flush = [this] { terminal.flushes++; };
    devices_.keys.readInput = [this](char* buffer, std::size_t capacity) -> std::size_t {
        // onRead runs before arrive, so bytes it scripts for the present moment are delivered by
        // this same read.
        if (onRead) onRead(capacity);
        arrive();
        std::size_t count = std::min(capacity, arrived_.size());
        std::memcpy(buffer, arrived_.data(), count);
        // What did not fit the buffer stays at the front for the next read.
        arrived_.erase(0, count);
        if (count == 0) {
            emptyReads++;
            // A poll loop that never sleeps would spin here for ever.
            readsWithoutTime_ = lastReadMicros_ == nowMicros_ ? readsWithoutTime_ + 1 : 0;
            lastReadMicros_ = nowMicros_;
            if (readsWithoutTime_ > 5'000'000) throw std::logic_error("busy poll without any wait");
        }
        return count;
    };
    devices_.keys.waitForInput = [this](std::int64_t timeoutMicros) { return wait(timeoutMicros, true); };
    devices_.keys.waitForTime = [this](std::int64_t timeoutMicros) { return wait(timeoutMicros, false); };
    devices_.keys.keyStrings = [] {
        return std::vector<KeyString>{
            {"\x1bOP", 59},   {"\x1bOQ", 60},   {"\x1bOR", 61},   {"\x1bOS", 62},   {"\x1b[15~", 63},
            {"\x1b[17~", 64}, {"\x1b[18~", 65}, {"\x1b[19~", 66}, {"\x1b[20~", 67}, {"\x1b[21~", 68},
            {"\x1bOA", 72},   {"\x1bOB", 80},   {"\x1bOD", 75},   {"\x1bOC", 77},
        };
    };
    devices_.clock.localTime = [this] { return localTimeAt(nowMicros_); };
    devices_.clock.monotonicMicros = [this] { return nowMicros_; };
    devices_.tone.available = [this] { return toneAvailable; };
    devices_.tone.startTone = [this](int toneHz) { tones.push_back({nowMicros_, toneHz}); };
    devices_.tone.stopTone = [this] { tones.push_back({nowMicros_, 0}); };
    devices_.files.openFile = [this](char drive, std::string_view name) -> FileOpenResult {
        openedPaths.push_back(std::string(1, drive) + ":" + std::string(name));
        // The drive letter must match exactly. The name is tried as written first, then ignoring
        // case, where the first match in map order wins.
        auto onDrive = drives.find(drive);
        if (onDrive == drives.end()) return {-1, "Path not found"};
        auto found = onDrive->second.find(std::string(name));
        if (found == onDrive->second.end())
            found = std::find_if(onDrive->second.begin(), onDrive->second.end(),
                                 [&](const auto& entry) { return sameIgnoringCase(entry.first, name); });
        if (found == onDrive->second.end()) return {-1, "File not found"};
        return openServed(found->second);
    };
    devices_.files.openPath = [this](std::string_view path) -> FileOpenResult {
        openedPaths.push_back(std::string(path));
        auto found = hostFiles.find(std::string(path));
        if (found == hostFiles.end()) return {-1, "File not found"};
        return openServed(found->second);
    };
    devices_.files.readFile = [this](int handle, char* buffer, std::size_t capacity) -> FileReadResult {
        auto open = openFiles_.find(handle);
        if (open == openFiles_.end()) return {0, "Bad file number"};
        const FakeFile& file = *open->second.file;
        if (!file.readError.empty()) return {0, file.readError};
        // A seek may have gone past the end, or the test may have shortened the content since; the
        // clamp keeps the subtraction below from wrapping. With 10 bytes of content and an offset
        // of 50, offset becomes 10 and count 0, returned with an empty error just as at the end of
        // the file.
        std::size_t offset = std::min(open->second.offset, file.content.size());
        std::size_t count = std::min(capacity, file.content.size() - offset);
        std::copy_n(file.content.data() + offset, count, buffer);
        open->second.offset = offset + count;
        bytesRead += count;
        return {count, ""};
    };
    devices_.files.seekFile = [this](int handle, std::uint64_t offset) {
        auto open = openFiles_.find(handle);
        if (open == openFiles_.end()) return false;
        open->second.offset = static_cast<std::size_t>(std::min<std::uint64_t>(offset, SIZE_MAX));
        return true;
    };
    // The served file's address stands for its inode, and its content for
    // the moment it was last written: any change of it moves the change time.
    devices_.files.fileIdentity = [this](int handle) -> std::optional<FileIdentity> {
        auto open = openFiles_.find(handle);
        if (open == openFiles_.end()) return std::nullopt;
        const FakeFile& file = *open->second.file;
        // The change time is summed as unsigned because the hash can be large and a signed
        // overflow would be undefined.
        return FileIdentity{0, reinterpret_cast<std::uintptr_t>(&file), file.content.size(), file.modifiedNanos,
                            static_cast<std::int64_t>(static_cast<std::uint64_t>(file.changedNanos) +
                                                      std::hash<std::string>{}(file.content))};
    };
    devices_.files.closeFile = [this](int handle) {
        if (openFiles_.erase(handle) == 0) throw std::logic_error("closeFile of a file not open");
    };
}

// Keeps a pointer to the served file, not a copy, so later changes to its content show through an
// open handle. Map entries keep their address while others are added, but one must not be erased
// while it is open. Handles count up and are not used again; a failed open takes none.
FileOpenResult FakeDevices::openServed(const FakeFile& file) {
    if (!file.openError.empty()) return {-1, file.openError};
    int handle = nextHandle_++;
    openFiles_[handle] = {&file, 0};
    return {handle, ""};
}

// Adds micros to the start's time of day and splits the sum into whole days and a rest: from
// 09:05:07, 15 hours give 24:05:07, which is one day on at 00:05:07. The sum must not be negative,
// since / and % round towards zero. The UTC offset stays that of the start.
LocalTime FakeDevices::localTimeAt(std::int64_t micros) const {
    using namespace std::chrono;
    const LocalTime& s = startTime_;
    sys_days startDay = year_month_day{year{s.year}, month{static_cast<unsigned>(s.month)},
                                       day{static_cast<unsigned>(s.day)}};
    std::int64_t total = ((s.hour * 60LL + s.minute) * 60 + s.second) * 1'000'000 + s.microsecond + micros;
    std::int64_t dayMicros = 86'400LL * 1'000'000;
    std::int64_t days = total / dayMicros;
    std::int64_t ofDay = total % dayMicros;
    year_month_day date{startDay + std::chrono::days{days}};
    LocalTime t;
    t.utcOffsetSeconds = s.utcOffsetSeconds;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<int>(static_cast<unsigned>(date.month()));
    t.day = static_cast<int>(static_cast<unsigned>(date.day()));
    t.microsecond = static_cast<int>(ofDay % 1'000'000);
    std::int64_t seconds = ofDay / 1'000'000;
    t.second = static_cast<int>(seconds % 60);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.hour = static_cast<int>(seconds / 3600);
    return t;
}

// Moves the clock instead of sleeping. With wakeOnInput, bytes already there end the wait at once
// and a scripted key cuts it short: at time 0, a timeout of 500'000 with a key at 200'000 ends at
// 200'000. Without it the whole timeout passes, and keys due meanwhile wait for the next arrive.
WaitResult FakeDevices::wait(std::int64_t timeoutMicros, bool wakeOnInput) {
    waits++;
    // A lost screen is reported once, before time passes or input is looked at.
    if (screenLost_) {
        screenLost_ = false;
        return WaitResult::RepaintNeeded;
    }
    std::int64_t wakeAt = nowMicros_ + std::max<std::int64_t>(timeoutMicros, 0);
    if (wakeOnInput) {
        arrive();
        if (!arrived_.empty()) return WaitResult::Unchanged;
        if (!script_.empty()) wakeAt = std::min(wakeAt, script_.front().atMicros);
    }
    nowMicros_ = std::max(nowMicros_, wakeAt);
    if (script_.empty() && arrived_.empty()) {
        // This is the time after the wait, so the first idle wait does not count towards the
        // limit, however long it was. bytesAt sets it back to -1, which starts the count anew.
        if (idleSince_ < 0) idleSince_ = nowMicros_;
        if (nowMicros_ - idleSince_ > idleLimitMicros) throw ScriptExhausted();
    }
    return WaitResult::Unchanged;
}

void FakeDevices::loseScreen() {
    for (auto& row : terminal.grid) row.fill(Cell{});
    screenLost_ = true;
}

void FakeDevices::bytesAt(std::int64_t atMicros, std::string bytes) {
    script_.push_back({atMicros, std::move(bytes)});
    // The sort is stable so that entries with the same time arrive in the order they were queued.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const ScriptedBytes& a, const ScriptedBytes& b) { return a.atMicros < b.atMicros; });
    lastScripted_ = std::max(lastScripted_, atMicros);
    idleSince_ = -1;
}

// Times follow from the latest scripted time, not from the clock: on a fresh script with the
// default gap, "ab" puts a at 200'000 and b at 400'000. If the clock is already past them, the
// bytes are due at once.
void FakeDevices::type(std::string_view text, std::int64_t gapMicros) {
    for (char c : text) bytesAt(lastScripted_ + gapMicros, std::string(1, c));
}

void FakeDevices::press(std::string bytes, std::int64_t gapMicros) {
    bytesAt(lastScripted_ + gapMicros, std::move(bytes));
}

void FakeDevices::arrive() {
    while (!script_.empty() && script_.front().atMicros <= nowMicros_) {
        // The entry leaves the script before onArrive runs, so the callback can queue more bytes;
        // those already due are delivered by this same loop.
        ScriptedBytes entry = std::move(script_.front());
        script_.pop_front();
        if (onArrive) onArrive(entry.bytes);
        arrived_ += entry.bytes;
    }
}

// Bounds are not checked: row must be 1 to 25 and the columns 1 to 80. A first beyond last gives
// an empty text.
std::string rowText(const CellGrid& cells, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(cells[row - 1][column - 1].character);
    return text;
}

std::string rowAttributes(const CellGrid& cells, int row, int first, int last) {
    std::vector<std::uint8_t> attributes;
    for (int column = first; column <= last; ++column) attributes.push_back(cells[row - 1][column - 1].attribute);
    return attributeHex(attributes);
}

}  // namespace keylark::fakes
