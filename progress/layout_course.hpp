// The course for a keyboard layout, generated from its keys: the order of
// the bundled course, with the keys of this layout. The lessons are
//   the home row by finger pairs from the index fingers out (index, middle,
//     ring, little finger, then the index fingers' reach to the middle), then
//     the whole home row;
//   the top row by finger pairs (middle, index, index reach, ring, little
//     finger) and the bottom row (index, index reach, middle, ring, little
//     finger), each key by the character it types without Shift;
//   the alphabet, with any letter the rows did not teach;
//   the capitals, those of the left hand (typed with the right Shift) and
//     then those of the right hand;
//   punctuation; the digits of the left hand, then of the right; the symbols,
//     those of the number row first, then the rest, at most 10 a lesson;
//   prose.
// A lesson whose keys the layout does not type is left out. A lesson drills
// its new keys, then real words and sentences that use only the keys taught
// so far: words of the system word list (those of the bundled course first,
// as the common ones) and sentences of the bundled course. Every lesson has
// at least 40 lines of at most 70 characters, each key it adds on at least 5
// of them, and adds at most 10 keys (its capitals of letters taught before
// aside). The same layout and sources give the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "progress/keyboard_layout.hpp"

namespace keylark {

// Changes whenever the generator would write a different course for the
// same layout, so that a course kept from an older one is written anew.
inline constexpr int layoutCourseVersion = 1;

// What the course's words and sentences come from.
struct CourseSources {
    // The system word list: one word a line (/usr/share/dict/words). Words
    // with characters other than ASCII letters and apostrophes are skipped.
    std::string_view wordList;
    // The lessons of the bundled course, in course order: lines ended by CR
    // LF. Its sentences are those of its lines that start with a letter or a
    // quote, end as a sentence ends and spell every word as the word list does.
    std::vector<std::string_view> courseTexts;
};

struct GeneratedLesson {
    std::string fileName;  // "01-home-row-u-h.dta", as the bundled course names its lessons
    std::string addedCharacters;  // the characters it adds, as the index lists them
    std::string text;  // its lines, each ended by CR LF
};

struct GeneratedCourse {
    std::string layoutName;  // "us(dvorak)"
    std::vector<GeneratedLesson> lessons;
    // The index of the lessons as the course reader takes it (FILE<TAB>ADDED
    // a line), under a comment that names the layout and the generator.
    std::string index;
};

GeneratedCourse generateLayoutCourse(const KeyboardLayout& layout, const CourseSources& sources);

}  // namespace keylark
