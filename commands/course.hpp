// The bundled course: an index of lessons in teaching order, each adding a
// few characters to the ones taught before it. Only the parsing lives here;
// reading the files is done through the devices record.
//
// The index (index.tsv beside the lessons) holds one line per lesson:
//   FILE<TAB>ADDED
// FILE is "NN-name.dta", numbered 01, 02, ... in course order; ADDED is the
// characters the lesson adds, written literally, none of them a blank (the
// space is allowed in every lesson and never listed). Lines starting with '#'
// are comments; blank lines are skipped; a carriage return before the line
// feed is allowed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace keylark {

struct CourseLesson {
    int number = 0;  // from the file name: "03-..." is 3
    std::string name;  // from the file name: "home-row-s-l"
    std::string fileName;  // "03-home-row-s-l.dta"
    std::string addedCharacters;  // in the order the index lists them
};

struct CourseIndex {
    std::vector<CourseLesson> lessons;
    std::string error;  // empty when the index was read; else what is wrong and on which line
    bool ok() const { return error.empty(); }
};

// Reads an index. On the first fault the result holds no lessons and an
// error such as "line 4: lesson 3 expected, the file name says 4".
CourseIndex parseCourseIndex(std::string_view text);

// The lesson chosen by a number ("3", "03") or by a name or a unique prefix
// of one ("top-row"; a whole name wins over the longer names it begins).
// Letter case does not matter. nullptr when no lesson or several match, with
// the reason in `why` as a phrase without a final full stop.
const CourseLesson* findCourseLesson(const CourseIndex& index, std::string_view choice, std::string& why);

// The characters allowed in lesson lessonIndex (0-based): the space and
// every character added by that lesson and the ones before it. Past the last
// lesson: everything the course teaches.
std::string taughtCharacters(const CourseIndex& index, std::size_t lessonIndex);

}  // namespace keylark
