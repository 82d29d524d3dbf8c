// The lesson file: found once on drives a: to h:, or chosen by its path,
// then read a line at a time, from the top again at its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace keylark {

struct DrillState;

inline constexpr std::size_t longestLessonLine = 255;
// How far into a file the reader looks to decide how its lines end: a file
// with no carriage return in its first 64 KiB (before a Ctrl-Z) ends its
// lines at the line feed. Holes of a sparse file count as the bytes they are.
inline constexpr std::uint64_t lineEndProbeBytes = 64 * 1024;
// The history's hash of a lesson takes every byte of a file of up to twice
// this size; of a longer one, only the first and the last part of this size.
inline constexpr std::uint64_t lessonHashPartBytes = 512 * 1024;

// How the lines of a file end, as decided for it in a given state. The
// decision is kept while the file stays as it was, so that the reopen at its
// end need not look again.
struct LineEndDecision {
    FileIdentity file;
    bool lineFeedEnds = false;
};

// The open lesson file and its small read buffer; the file is streamed, never
// loaded whole.
struct LessonReader {
    int handle = -1;
    std::array<char, 4096> buffer{};
    std::size_t begin = 0;  // next unread byte in buffer
    std::size_t end = 0;  // one past the last byte read into buffer
    bool endOfData = false;  // nothing more to read from the file, or Ctrl-Z reached
    bool lineFeedEnds = false;  // a file without any carriage return
    bool afterLineEnd = false;  // the last line ended with a carriage return
    bool afterLineFeed = false;  // the last byte taken was a line feed of the line
    bool lineSinceOpen = false;  // a non-empty line was delivered since the last open
    std::optional<LineEndDecision> lineEnds;  // kept across closes and reopens
};

// Searches every name of the lesson table; on a miss writes the report and
// ends the program. A file with no line to drill counts as missing. Does
// nothing when the run drills a file chosen by its path.
void findLessonFiles(Console& console, DrillState& state);
// Opens the chosen file, or the file found for the first name, at its first
// byte; a failure is a FatalError with the file system's message.
void openLessonFile(Console& console, DrillState& state);
// The next non-empty line, 1-255 characters; wraps to the top at the end.
std::string nextLessonLine(Console& console, DrillState& state);
// Closes the lesson file if it is open; does nothing otherwise.
void closeLessonFile(Console& console, DrillState& state);
// The history's hash of the lesson, the chosen file or the file found for
// the first name, read on a handle of its own: FNV-1a 64 of every byte of a
// file of up to 2 * lessonHashPartBytes; of a longer one, FNV-1a 64 of its
// first lessonHashPartBytes, its last lessonHashPartBytes and its size in
// eight bytes, the lowest first. Either way no more than 1.5 MiB is read,
// however long the file. A read that fails ends the hash where it stands.
std::uint64_t lessonFileHash(Console& console, const DrillState& state);

// What one reading of a file chosen by its path finds: the lines it drills
// (as nextLessonLine delivers them), counted up to stopAt, and why it
// cannot be drilled: the file system's reason it does not open or read, or
// "No line to drill"; empty when it can be. The file is closed again.
struct LessonFileSurvey {
    std::size_t lines = 0;
    std::string problem;
};
LessonFileSurvey surveyLessonFile(Console& console, std::string_view path, std::size_t stopAt = SIZE_MAX);

// The name the file system sees for a lesson table entry: the blanks after
// the extension are not part of it ("keylrk.dta  " opens "keylrk.dta").
std::string_view fileSystemName(std::string_view entry);

}  // namespace keylark
