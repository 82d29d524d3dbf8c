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
#include "drill/drill_state.hpp"

namespace keylark {

// How far into a file the reader looks to decide how its lines end: a file
// with no carriage return in its first 64 KiB (before a Ctrl-Z) ends its
// lines at the line feed. Holes of a sparse file count as the bytes they are.
inline constexpr std::uint64_t lineEndProbeBytes = std::uint64_t{64} * 1024;
// The history's hash of a lesson takes every byte of a file of up to twice
// this size; of a longer one, only the first and the last part of this size.
inline constexpr std::uint64_t lessonHashPartBytes = std::uint64_t{512} * 1024;

// Searches every name of the lesson table; on a miss writes the report and
// ends the program. A file with no line to drill counts as missing. Does
// nothing when the run drills a file chosen by its path.
void findLessonFiles(Console& console, LessonSource& source);
// Opens the chosen file, or the file found for the first name, at its first
// byte; a failure is a FatalError with the file system's message.
void openLessonFile(Console& console, LessonSource& source);
// The next non-empty line, 1-255 characters; wraps to the top at the end.
std::string nextLessonLine(Console& console, LessonSource& source);
// Closes the lesson file if it is open; does nothing otherwise.
void closeLessonFile(Console& console, LessonSource& source);
// The history's hash of the lesson, the chosen file or the file found for
// the first name, read on a handle of its own: FNV-1a 64 of every byte of a
// file of up to 2 * lessonHashPartBytes; of a longer one, FNV-1a 64 of its
// first lessonHashPartBytes, its last lessonHashPartBytes and its size in
// eight bytes, the lowest first. Either way no more than 1.5 MiB is read,
// however long the file. A read that fails ends the hash where it stands.
std::uint64_t lessonFileHash(Console& console, const LessonSource& source);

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
