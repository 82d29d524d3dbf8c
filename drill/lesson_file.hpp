// The lesson file: found once on drives a: to h:, then read a line at a time,
// from the top again at its end.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "console/console.hpp"

namespace keylark {

struct DrillState;

inline constexpr std::size_t longestLessonLine = 255;

// The open lesson file and its small read buffer; the file is streamed, never
// loaded whole.
struct LessonReader {
    int handle = -1;
    std::array<char, 4096> buffer{};
    std::size_t begin = 0;
    std::size_t end = 0;
    bool endOfData = false;     // no unread byte left, or Ctrl-Z reached
    bool lineFeedEnds = false;  // a file without any carriage return
    bool afterLineEnd = false;  // the last line ended with a carriage return
};

// Searches every name of the lesson table; on a miss writes the report and
// ends the program.
void findLessonFiles(Console& console, DrillState& state);
void openLessonFile(Console& console, DrillState& state);
// The next non-empty line, 1-255 characters; wraps to the top at the end.
std::string nextLessonLine(Console& console, DrillState& state);
void closeLessonFile(Console& console, DrillState& state);

}  // namespace keylark
