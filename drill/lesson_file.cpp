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
FileReadResult readMore(Console& console, LessonReader& reader) {
    FileReadResult read = console.devices.files.readFile(reader.handle, reader.buffer.data() + reader.end,
                                                         reader.buffer.size() - reader.end);
    if (!read.ok()) throw FatalError(read.error);
    if (read.count == 0) reader.endOfData = true;
    reader.end += read.count;
    return read;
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

// The look into the first lineEndProbeBytes of a file for its line ends.
struct LineEndProbe {
    std::uint64_t looked = 0;  // bytes of the file passed, holes included
    std::optional<bool> carriageReturn;  // found a carriage return, or a Ctrl-Z first
    bool decided(const LessonReader& reader) const {
        return carriageReturn || reader.endOfData || looked >= lineEndProbeBytes;
    }
};

// Reads once more into the buffer and looks at what came, as far as it lies
// within the first lineEndProbeBytes of the file.
void probeMore(Console& console, LessonReader& reader, LineEndProbe& probe) {
    std::size_t from = reader.end;
    FileReadResult read = readMore(console, reader);
    probe.looked += read.zerosSkipped;
    std::uint64_t left = probe.looked < lineEndProbeBytes ? lineEndProbeBytes - probe.looked : 0;
    std::size_t within = static_cast<std::size_t>(std::min<std::uint64_t>(read.count, left));
    probe.carriageReturn = carriageReturnFirst(reader.buffer.data() + from, reader.buffer.data() + from + within);
    probe.looked += read.count;
}

// Opens a file and decides how its lines end: a file without any carriage
// return before its Ctrl-Z, its end or its first lineEndProbeBytes is a Unix
// text file, whose lines end at the line feed. The bound keeps the opening
// of a file of gigabytes as quick as that of a small one. A file unchanged
// since the reader last decided keeps that decision. Otherwise the first
// buffer usually decides and stays as read; when it does not, the file is
// looked at on to the bound and opened again at its first byte. open opens
// the file through the console, by a name on a drive or by a host path.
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
    LineEndProbe probe;
    auto decide = [&] {
        reader.lineFeedEnds = !probe.carriageReturn.value_or(false);
        if (identity) reader.lineEnds = LineEndDecision{*identity, reader.lineFeedEnds};
    };
    while (!probe.decided(reader) && reader.end < reader.buffer.size()) probeMore(console, reader, probe);
    if (probe.decided(reader)) {
        decide();
        return opened;
    }
    while (!probe.decided(reader)) {
        reader.end = 0;
        probeMore(console, reader, probe);
    }
    closeReader(console, reader);
    opened = open();
    if (!opened.ok()) return opened;
    reader.handle = opened.handle;
    decide();
    return opened;
}

// How the lesson is opened: the chosen file by its path, or the name found
// on a drive by the search.
LessonOpener lessonOpener(Console& console, const LessonSource& source) {
    if (source.chosenPath) return [&] { return openConsolePath(console, *source.chosenPath); };
    const std::string& path = source.paths[0];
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

// FNV-1a 64 over the bytes of a file as reads give them, holes as the zeros
// they stand for, up to limit bytes; the hash after the first markAt bytes
// is kept on the way.
struct LessonHash {
    std::uint64_t hash = fnvOffsetBasis;
    std::uint64_t taken = 0;
    std::uint64_t limit = 0;
    std::uint64_t markAt = 0;  // 0: no mark
    std::uint64_t marked = fnvOffsetBasis;
};

// Takes count bytes into the hash, zeros when bytes is null, up to the limit.
void takeBytes(LessonHash& lesson, const char* bytes, std::uint64_t count) {
    while (count > 0 && lesson.taken < lesson.limit) {
        std::uint64_t step = std::min(count, lesson.limit - lesson.taken);
        if (lesson.taken < lesson.markAt) step = std::min(step, lesson.markAt - lesson.taken);
        if (bytes) {
            lesson.hash = fnv1a64(std::string_view(bytes, static_cast<std::size_t>(step)), lesson.hash);
            bytes += step;
        } else {
            lesson.hash = fnv1a64Zeros(step, lesson.hash);
        }
        lesson.taken += step;
        count -= step;
        if (lesson.taken == lesson.markAt) lesson.marked = lesson.hash;
    }
}

enum class HashEnd { DataEnded, Limit, ReadFailed };

// Hashes what the reads of an open file give from where it stands until the
// limit is reached, the data ends or a read fails.
HashEnd hashReads(Console& console, int handle, LessonHash& lesson) {
    std::array<char, 4096> buffer;
    while (lesson.taken < lesson.limit) {
        FileReadResult read = console.devices.files.readFile(handle, buffer.data(), buffer.size());
        if (!read.ok()) return HashEnd::ReadFailed;
        takeBytes(lesson, nullptr, read.zerosSkipped);
        if (read.count == 0) break;
        takeBytes(lesson, buffer.data(), read.count);
    }
    return lesson.taken < lesson.limit ? HashEnd::DataEnded : HashEnd::Limit;
}

// The hash of a file too long to be hashed whole, from the hash of its first
// part: on over its last part, then its size. A file whose size the file
// system cannot tell, or that cannot be positioned, keeps the first part's.
std::uint64_t hashOfEnds(Console& console, int handle, std::uint64_t firstPart) {
    std::optional<FileIdentity> identity = console.devices.files.fileIdentity(handle);
    if (!identity || identity->size < 2 * lessonHashPartBytes ||
        !console.devices.files.seekFile(handle, identity->size - lessonHashPartBytes))
        return firstPart;
    LessonHash last;
    last.hash = firstPart;
    last.limit = lessonHashPartBytes;
    if (hashReads(console, handle, last) == HashEnd::ReadFailed) return last.hash;
    char size[8];
    for (int i = 0; i < 8; ++i) size[i] = static_cast<char>(identity->size >> (8 * i) & 0xff);
    return fnv1a64(std::string_view(size, sizeof size), last.hash);
}

// Writes the report for the names found on no drive and ends the program if
// there is any; the screen is cleared once, before the first report line.
void reportMissingFiles(Console& console, LessonSource& source) {
    for (int i = 0; i <= source.lastIndex; ++i) {
        if (!source.paths[i].empty()) continue;
        if (!source.missing) {
            source.missing = true;
            clearScreen(console.screen);
        }
        writeText(console.screen, "*** CAN'T FIND ", false);
        writeText(console.screen, source.names[i], false);
        writeText(console.screen, " FILE ***", true);
    }
    if (!source.missing) return;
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
void findLessonFiles(Console& console, LessonSource& source) {
    if (source.chosenPath) return;
    for (int i = 0; i <= source.lastIndex; ++i) {
        const std::string& entry = source.names[i];
        source.paths[i].clear();
        for (char drive : std::string_view(driveLetters)) {
            if (isLessonOnDrive(console, drive, fileSystemName(entry))) {
                source.paths[i] = std::string(1, drive) + ":" + entry;
                break;
            }
        }
    }
    reportMissingFiles(console, source);
}

// Opens the chosen file, or else the path found for the first name, from its
// first byte.
void openLessonFile(Console& console, LessonSource& source) {
    closeLessonFile(console, source);
    FileOpenResult opened = openReader(console, source.reader, lessonOpener(console, source));
    if (!opened.ok()) throw FatalError(opened.error);
}

// Returns the next non-empty line, closing and reopening the file at its end.
// A file that gives no line between its opening and its end has nothing to
// drill any more (it was emptied or replaced after the search); it counts as
// not found rather than being reopened for ever.
std::string nextLessonLine(Console& console, LessonSource& source) {
    LessonReader& reader = source.reader;
    for (;;) {
        if (isEndOfFile(console, reader)) {
            if (!reader.lineSinceOpen) throw FatalError("File not found");
            closeLessonFile(console, source);
            openLessonFile(console, source);
            continue;
        }
        std::string line = readLine(console, reader);
        if (line.empty()) continue;
        reader.lineSinceOpen = true;
        return line;
    }
}

void closeLessonFile(Console& console, LessonSource& source) { closeReader(console, source.reader); }

std::uint64_t lessonFileHash(Console& console, const LessonSource& source) {
    FileOpenResult opened = lessonOpener(console, source)();
    if (!opened.ok()) return fnvOffsetBasis;
    LessonHash whole;
    whole.limit = 2 * lessonHashPartBytes + 1;
    whole.markAt = lessonHashPartBytes;
    HashEnd end = hashReads(console, opened.handle, whole);
    std::uint64_t hash = end == HashEnd::Limit ? hashOfEnds(console, opened.handle, whole.marked) : whole.hash;
    closeConsoleFile(console, opened.handle);
    return hash;
}

}  // namespace keylark
