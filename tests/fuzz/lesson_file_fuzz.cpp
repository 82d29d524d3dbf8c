// Fuzzes the lesson file reader: any bytes as the lesson on drive a:, read
// through the fake devices in reads of a size the input chooses. The lines
// must keep the reader's promises (1-255 characters, no NUL, no Ctrl-Z, no
// line end in them), equal an independent reading of the file, and repeat
// with the period of the first pass; a file without a line to drill must end
// the program with the missing-file report instead of being read for ever.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drill/driver.hpp"
#include "drill/lesson_file.hpp"
#include "fakes/fake_devices.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace keylark;
using fuzz::check;

constexpr char ctrlZ = 26;

// The lines of a lesson file worked out on their own, in one pass over the
// bytes: the file ends at its first Ctrl-Z; NULs are passed over; a file
// without a carriage return in its first lineEndProbeBytes ends its lines at
// the line feed; otherwise a
// carriage return ends the line unless the character taken just before it
// is a line feed (also when that line feed completed a line of 255), and a
// line feed right after a line-ending carriage return belongs to that line
// end. A line is complete at 255 characters, and empty lines are dropped.
std::vector<std::string> expectedLines(std::string_view file) {
    file = file.substr(0, file.find(ctrlZ));
    const bool lineFeedEnds = file.substr(0, lineEndProbeBytes).find('\r') == std::string_view::npos;
    std::vector<std::string> lines;
    std::string line;
    bool afterLineEnd = false;
    bool afterLineFeed = false;
    auto finishLine = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    for (char byte : file) {
        if (byte == '\0') continue;
        const bool followsLineEnd = afterLineEnd;
        afterLineEnd = false;
        if (lineFeedEnds && byte == '\n') {
            finishLine();
            continue;
        }
        if (!lineFeedEnds && byte == '\n' && followsLineEnd) continue;
        if (!lineFeedEnds && byte == '\r' && !afterLineFeed) {
            finishLine();
            afterLineEnd = true;
            continue;
        }
        line += byte;
        afterLineFeed = byte == '\n';
        if (line.size() == longestLessonLine) finishLine();
    }
    finishLine();
    return lines;
}

// Text of a row of the screen model.
std::string screenRow(const TextScreen& screen, int row) {
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) text += static_cast<char>(cell.character);
    return text;
}

// The promises every delivered line keeps, whatever the file holds. A CR
// at the start of a line may only follow a line cut at 255 after its LF.
void checkLine(const std::string& line, const std::string& before, bool lineFeedEnds) {
    check(!line.empty() && line.size() <= longestLessonLine, "a line holds 1-255 characters");
    check(line.find('\0') == std::string::npos, "a line holds no NUL");
    check(line.find(ctrlZ) == std::string::npos, "a line holds no Ctrl-Z");
    if (lineFeedEnds) check(line.find('\n') == std::string::npos, "a line of a file without CR holds no LF");
    for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 1))
        check(at > 0 ? line[at - 1] == '\n' : before.size() == longestLessonLine && before.back() == '\n',
              "a CR in a line follows an LF");
}

}  // namespace

// The first byte is the most a single read returns (0: no limit); the rest
// is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input{data, size};
    const std::size_t readLimit = input.byte();
    const std::string file = input.text(input.size);
    const std::vector<std::string> expected = expectedLines(file);
    const std::string_view beforeCtrlZ = std::string_view(file).substr(0, file.find(ctrlZ));
    const bool lineFeedEnds = beforeCtrlZ.substr(0, lineEndProbeBytes).find('\r') == std::string_view::npos;

    fakes::FakeDevices fake;
    fake.drives['a']["keylrk.dta"].content = file;
    Devices& devices = fake.devices();
    devices.files.readFile = [read = devices.files.readFile, readLimit](int handle, char* buffer,
                                                                        std::size_t capacity) {
        return read(handle, buffer, readLimit == 0 ? capacity : std::min(capacity, readLimit));
    };
    Console console{devices};
    startConsole(console);
    DrillState state;

    try {
        findLessonFiles(console, state.lesson);
    } catch (const ProgramEnd&) {
        check(expected.empty(), "a file with a line to drill is found");
        check(screenRow(console.screen, 1).starts_with("*** CAN'T FIND keylrk.dta   FILE ***"),
              "the missing-file report names the file");
        check(screenRow(console.screen, 3).starts_with("*** CHANGE DISKETTES AND TRY AGAIN ***"),
              "the missing-file report asks for another diskette");
        check(fake.openFileCount() == 0, "no file is left open at the end");
        return 0;
    }
    check(!expected.empty(), "a file without a line to drill counts as missing");
    check(state.lesson.paths[0] == "a:keylrk.dta  ", "the lesson is found on drive a:");
    check(fake.openFileCount() == 0, "the search closes what it opened");

    // Two whole passes and two lines more; the pass ends where the file is
    // opened again.
    openLessonFile(console, state.lesson);
    const std::size_t count = 2 * expected.size() + 2;
    std::vector<std::string> lines;
    std::size_t firstPass = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t opensBefore = fake.openedPaths.size();
        lines.push_back(nextLessonLine(console, state.lesson));
        if (fake.openedPaths.size() != opensBefore && firstPass == 0) firstPass = index;
        checkLine(lines.back(), index > 0 ? lines[index - 1] : std::string(), lineFeedEnds);
        check(fake.openFileCount() == 1, "exactly the lesson file is open while reading");
    }
    check(firstPass == expected.size(), "the file is opened again after its last line");
    for (std::size_t index = 0; index < count; ++index) {
        check(lines[index] == expected[index % expected.size()], "the lines are those of the file, in order");
        if (index >= firstPass) check(lines[index] == lines[index - firstPass], "the lesson repeats");
    }
    closeLessonFile(console, state.lesson);
    check(fake.openFileCount() == 0, "closing leaves no file open");
    return 0;
}
