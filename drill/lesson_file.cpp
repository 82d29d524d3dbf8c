#include "drill/lesson_file.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "drill/drill_state.hpp"

namespace keylark {

namespace {

constexpr char ctrlZ = 26;
constexpr char driveLetters[] = "abcdefgh";

// Reads once more from the file into the free end of the buffer; a read of
// nothing means the data has ended. A failed read is a fatal error.
void readMore(Console& console, LessonReader& reader) {
    FileReadResult read = console.devices.files.readFile(reader.handle, reader.buffer.data() + reader.end,
                                                         reader.buffer.size() - reader.end);
    if (!read.ok()) throw FatalError(read.error);
    if (read.count == 0) reader.endOfData = true;
    reader.end += read.count;
}

// Closes the file if one is open and forgets everything read from it but the
// decision on its line ends.
void closeReader(Console& console, LessonReader& reader) {
    if (reader.handle >= 0) closeConsoleFile(console, reader.handle);
    std::optional<LineEndDecision> lineEnds = reader.lineEnds;
    reader = LessonReader{};
    reader.lineEnds = lineEnds;
}

// Whether the bytes hold a carriage return before any Ctrl-Z; none when they
// hold neither, so the answer lies further on.
std::optional<bool> carriageReturnFirst(const char* first, const char* last) {
    const char* found = std::find_if(first, last, [](char c) { return c == '\r' || c == ctrlZ; });
    if (found == last) return std::nullopt;
    return *found == '\r';
}

// Opens a file and decides how its lines end: a file without any carriage
// return before its Ctrl-Z or its end is a Unix text file, whose lines end at
// the line feed. A file unchanged since the reader last decided keeps that
// decision. Otherwise the first buffer usually decides and stays as read;
// when the file is longer than the buffer and it has not decided, the rest
// is scanned and the file opened again at its first byte. open opens the file
// through the console, by a name on a drive or by a host path.
using LessonOpener = std::function<FileOpenResult()>;
FileOpenResult openReader(Console& console, LessonReader& reader, const LessonOpener& open) {
    FileOpenResult opened = open();
    if (!opened.ok()) return opened;
    closeReader(console, reader);
    reader.handle = opened.handle;
    std::optional<FileIdentity> identity = console.devices.files.fileIdentity(opened.handle);
    if (identity && reader.lineEnds && reader.lineEnds->file == *identity) {
        reader.lineFeedEnds = reader.lineEnds->lineFeedEnds;
        return opened;
    }
    reader.lineEnds.reset();
    auto decide = [&](bool lineFeedEnds) {
        reader.lineFeedEnds = lineFeedEnds;
        if (identity) reader.lineEnds = LineEndDecision{*identity, lineFeedEnds};
    };
    std::optional<bool> crFirst;
    while (!crFirst && !reader.endOfData && reader.end < reader.buffer.size()) {
        std::size_t scanned = reader.end;
        readMore(console, reader);
        crFirst = carriageReturnFirst(reader.buffer.data() + scanned, reader.buffer.data() + reader.end);
    }
    if (crFirst || reader.endOfData) {
        decide(!crFirst.value_or(false));
        return opened;
    }
    while (!crFirst && !reader.endOfData) {
        reader.end = 0;
        readMore(console, reader);
        crFirst = carriageReturnFirst(reader.buffer.data(), reader.buffer.data() + reader.end);
    }
    closeReader(console, reader);
    opened = open();
    if (!opened.ok()) return opened;
    reader.handle = opened.handle;
    decide(!crFirst.value_or(false));
    return opened;
}

// How the lesson is opened: the chosen file by its path, or the name found
// on a drive by the search.
LessonOpener lessonOpener(Console& console, const DrillState& state) {
    if (state.chosenLessonPath) return [&] { return openConsolePath(console, *state.chosenLessonPath); };
    const std::string& path = state.lessonPaths[0];
    if (path.size() < 3 || path[1] != ':') throw FatalError("Bad file name");
    return [&] { return openConsoleFile(console, path[0], fileSystemName(std::string_view(path).substr(2))); };
}

// The next unread byte without taking it; none at the end of the file, which
// is the end of the data or a Ctrl-Z. Nothing after a Ctrl-Z is ever read.
std::optional<char> peekByte(Console& console, LessonReader& reader) {
    if (reader.begin == reader.end && !reader.endOfData) {
        reader.begin = reader.end = 0;
        readMore(console, reader);
    }
    if (reader.begin == reader.end) return std::nullopt;
    if (reader.buffer[reader.begin] == ctrlZ) {
        reader.endOfData = true;
        reader.begin = reader.end = 0;
        return std::nullopt;
    }
    return reader.buffer[reader.begin];
}

bool isEndOfFile(Console& console, LessonReader& reader) { return !peekByte(console, reader); }

// Reads one line, which may be empty. A carriage return ends it, and a line
// feed straight after that carriage return belongs to the line end. Any other
// line feed is a character of the line, and so is a carriage return that
// directly follows such a line feed. Bytes 0 are passed over as if absent. A
// line is complete at 255 characters; the rest of the text line comes next.
// In a file without carriage returns the line feed ends the line instead.
// The line feed that lets a carriage return through may end a line cut at
// 255 characters: the carriage return that begins the next one is then a
// character too.
std::string readLine(Console& console, LessonReader& reader) {
    std::string line;
    while (line.size() < longestLessonLine) {
        std::optional<char> next = peekByte(console, reader);
        if (!next) break;
        char byte = *next;
        reader.begin++;
        if (byte == '\0') continue;
        if (reader.afterLineEnd) {
            reader.afterLineEnd = false;
            if (byte == '\n') continue;
        }
        if (reader.lineFeedEnds ? byte == '\n' : byte == '\r' && !reader.afterLineFeed) {
            reader.afterLineEnd = !reader.lineFeedEnds;
            break;
        }
        line += byte;
        reader.afterLineFeed = byte == '\n';
    }
    return line;
}

// The lines the file drills from where the reader stands, counted up to
// stopAt: the reading stops there.
std::size_t countLines(Console& console, LessonReader& reader, std::size_t stopAt) {
    std::size_t lines = 0;
    while (lines < stopAt && !isEndOfFile(console, reader))
        if (!readLine(console, reader).empty()) ++lines;
    return lines;
}

// Tries a path on one drive for the search: a failed open or a file without
// a line to drill means the lesson is not on that drive. A file that opens
// but cannot be read is taken: it is the lesson, and the drill's own read of
// it stops the program with the file system's message. The probe's file is
// closed before returning.
bool isLessonOnDrive(Console& console, char drive, std::string_view name) {
    LessonReader probe;
    bool found = false;
    try {
        found = openReader(console, probe, [&] { return openConsoleFile(console, drive, name); }).ok() &&
            countLines(console, probe, 1) == 1;
    } catch (const FatalError&) {
        found = true;
    }
    closeReader(console, probe);
    return found;
}

// Writes the report for the names found on no drive and ends the program if
// there is any; the screen is cleared once, before the first report line.
void reportMissingFiles(Console& console, DrillState& state) {
    for (int i = 0; i <= state.lastLessonIndex; ++i) {
        if (!state.lessonPaths[i].empty()) continue;
        if (!state.lessonMissing) {
            state.lessonMissing = true;
            clearScreen(console.screen);
        }
        writeText(console.screen, "*** CAN'T FIND ", false);
        writeText(console.screen, state.lessonNames[i], false);
        writeText(console.screen, " FILE ***", true);
    }
    if (!state.lessonMissing) return;
    writeText(console.screen, "", true);
    writeText(console.screen, "*** CHANGE DISKETTES AND TRY AGAIN ***", true);
    endProgram(console);
}

}  // namespace

std::string_view fileSystemName(std::string_view entry) {
    std::size_t last = entry.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : entry.substr(0, last + 1);
}

LessonFileSurvey surveyLessonFile(Console& console, std::string_view path, std::size_t stopAt) {
    LessonReader reader;
    LessonFileSurvey survey;
    try {
        FileOpenResult opened = openReader(console, reader, [&] { return openConsolePath(console, path); });
        if (opened.ok())
            survey.lines = countLines(console, reader, stopAt);
        else
            survey.problem = opened.error;
    } catch (const FatalError& error) {
        survey.problem = error.what();
    }
    closeReader(console, reader);
    if (survey.problem.empty() && survey.lines == 0) survey.problem = "No line to drill";
    return survey;
}

// Looks for every name of the table on drives a: to h:, in that order, and
// remembers the first drive on which each one holds a lesson. A file chosen
// by its path is not searched for: it was surveyed before the screen was
// drawn.
void findLessonFiles(Console& console, DrillState& state) {
    if (state.chosenLessonPath) return;
    for (int i = 0; i <= state.lastLessonIndex; ++i) {
        const std::string& entry = state.lessonNames[i];
        state.lessonPaths[i].clear();
        for (char drive : std::string_view(driveLetters)) {
            if (isLessonOnDrive(console, drive, fileSystemName(entry))) {
                state.lessonPaths[i] = std::string(1, drive) + ":" + entry;
                break;
            }
        }
    }
    reportMissingFiles(console, state);
}

// Opens the chosen file, or else the path found for the first name, from its
// first byte.
void openLessonFile(Console& console, DrillState& state) {
    closeLessonFile(console, state);
    FileOpenResult opened = openReader(console, state.lesson, lessonOpener(console, state));
    if (!opened.ok()) throw FatalError(opened.error);
}

// Returns the next non-empty line, closing and reopening the file at its end.
// A file that gives no line between its opening and its end has nothing to
// drill any more (it was emptied or replaced after the search); it counts as
// not found rather than being reopened for ever.
std::string nextLessonLine(Console& console, DrillState& state) {
    LessonReader& reader = state.lesson;
    for (;;) {
        if (isEndOfFile(console, reader)) {
            if (!reader.lineSinceOpen) throw FatalError("File not found");
            closeLessonFile(console, state);
            openLessonFile(console, state);
            continue;
        }
        std::string line = readLine(console, reader);
        if (line.empty()) continue;
        reader.lineSinceOpen = true;
        return line;
    }
}

void closeLessonFile(Console& console, DrillState& state) { closeReader(console, state.lesson); }

std::uint64_t lessonFileHash(Console& console, const DrillState& state) {
    std::uint64_t hash = fnvOffsetBasis;
    FileOpenResult opened = lessonOpener(console, state)();
    if (!opened.ok()) return hash;
    std::array<char, 4096> buffer;
    for (;;) {
        FileReadResult read = console.devices.files.readFile(opened.handle, buffer.data(), buffer.size());
        if (!read.ok()) break;
        hash = fnv1a64Zeros(read.zerosSkipped, hash);
        if (read.count == 0) break;
        hash = fnv1a64(std::string_view(buffer.data(), read.count), hash);
    }
    closeConsoleFile(console, opened.handle);
    return hash;
}

}  // namespace keylark
