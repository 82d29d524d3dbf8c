// A lesson of a gigabyte of real text, as a learner might drill a book or a
// corpus: how soon keylark shows its start-up screen and, after Enter, the
// first line. Nothing of the file may be read through on the way; the
// target for each is 50 ms, whatever the size.
#pragma once

#include <string>
#include <vector>

#include "session.hpp"

namespace keylark::bench {

// One start of keylark over the big lesson.
struct BigLessonStart {
    double promptMs = notMeasured;  // spawn to the start-up screen complete with the begin prompt
    double firstLineMs = notMeasured;  // Enter to the first lesson line shown
};

// The lesson found as keylrk.dta on drive a: (the drive search), and named
// on the command line (looked at before the screen is drawn).
struct BigLessonFigures {
    BigLessonStart onDrive;
    BigLessonStart named;
};

// The file name of the big lesson in its folder.
inline constexpr const char* bigLessonName = "keylrk.dta";

// Writes a lesson of mib MiB of English words in lines of 30-80 characters,
// each ended by a line feed alone (Unix text: no carriage return anywhere);
// false when it cannot be written whole.
bool writeBigLesson(const std::string& path, int mib);

// Starts keylark over the big lesson in folder both ways, one start each,
// and ends it with ESC and Enter; what went wrong goes into notes.
BigLessonFigures measureBigLesson(const std::string& binary, const std::string& folder,
                                  std::vector<std::string>& notes);

}  // namespace keylark::bench
