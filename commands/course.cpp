/*
 * Turns the text of a course index into numbered lessons, then answers lookups over the result.
 * parseCourseIndex takes one lesson per line, a file name and the characters it adds with a tab
 * between, and checks both parts against the lessons already read, so the order of lines sets the
 * numbering. The first fault ends the parse with an error and no lessons. findCourseLesson and
 * taughtCharacters read the finished index and rely on what the parse has checked: numbers run
 * from 1 without gaps, and names are lower case.
 */
#include "commands/course.hpp"

#include <algorithm>

#include "console/problem_line.hpp"

namespace keylark {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-'; }

// Pads to at least two digits: 7 gives "07", while 100 stays "100".
std::string twoDigits(std::size_t number) {
    std::string text = std::to_string(number);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

// The name of "NN-name.dta" with NN the expected number; empty with the
// fault in `error` otherwise. Names are lower-case letters, digits and
// hyphens only, so a file name from the index can never leave the course
// folder.
std::string lessonName(std::string_view fileName, std::size_t expectedNumber, std::string& error) {
    constexpr std::string_view extension = ".dta";
    std::size_t dash = fileName.find('-');
    // The first hyphen ends the number, so the name may hold more of them: in "07-home-row.dta"
    // the dash is at 2 and the name is the 15 - 2 - 1 - 4 = 8 characters "home-row". The strict
    // size comparison refuses an empty name.
    bool wellFormed = dash != std::string_view::npos && dash >= 2 && fileName.size() > dash + 1 + extension.size() &&
        fileName.ends_with(extension);
    std::string_view number = fileName.substr(0, wellFormed ? dash : 0);
    std::string_view name = wellFormed ? fileName.substr(dash + 1, fileName.size() - dash - 1 - extension.size())
                                       : std::string_view{};
    wellFormed = wellFormed && std::all_of(number.begin(), number.end(), isDigit) &&
        std::all_of(name.begin(), name.end(), isNameCharacter);
    if (!wellFormed) {
        error = "file name " + quotedNameAlways(fileName) +
            " is not NN-name.dta (a name of lower-case letters, digits and hyphens)";
        return "";
    }
    // Compared as text, so "007" is refused where "07" is expected.
    if (number != twoDigits(expectedNumber)) {
        error = "file name " + quotedNameAlways(fileName) + " should be numbered " + twoDigits(expectedNumber);
        return "";
    }
    return std::string(name);
}

// Checks the added characters of one lesson against everything added before;
// empty when they are sound.
std::string addedCharactersFault(std::string_view added, const std::vector<CourseLesson>& earlier, std::size_t number) {
    for (std::size_t i = 0; i < added.size(); ++i) {
        const char c = added[i];
        // Where char is signed, bytes from 128 up are negative and fall under the first test;
        // where it is unsigned, the second catches them. The blank is refused because
        // taughtCharacters counts it as known from the start.
        if (c <= ' ' || c > '~') {
            return "added character code " + std::to_string(static_cast<unsigned char>(c)) +
                " is not printable ASCII other than the blank";
        }
        if (added.substr(0, i).find(c) != std::string_view::npos) {
            return std::string("'") + c + "' is listed twice";
        }
        for (const CourseLesson& lesson : earlier) {
            if (lesson.addedCharacters.find(c) != std::string::npos) {
                return std::string("'") + c + "' is already taught by lesson " + std::to_string(lesson.number) +
                    ", before lesson " + std::to_string(number);
            }
        }
    }
    return "";
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

CourseIndex parseCourseIndex(std::string_view text) {
    CourseIndex index;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Skipped lines count too, so an error gives the line as an editor shows it; the lesson
        // number grows only with lessons kept.
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        // Drops the lessons read so far, so that an index with an error never holds half a course.
        auto fail = [&](const std::string& what) {
            index.lessons.clear();
            index.error = "line " + std::to_string(lineNumber) + ": " + what;
            return index;
        };
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return fail("no tab between the file name and the characters it adds");
        std::string_view added = line.substr(tab + 1);
        if (added.find('\t') != std::string_view::npos) return fail("more than one tab");

        CourseLesson lesson;
        lesson.number = static_cast<int>(index.lessons.size() + 1);
        lesson.fileName = std::string(line.substr(0, tab));
        std::string fault;
        lesson.name = lessonName(lesson.fileName, index.lessons.size() + 1, fault);
        // The new lesson is not yet in the index here, so its characters are compared only with
        // those of earlier lessons.
        if (fault.empty()) fault = addedCharactersFault(added, index.lessons, index.lessons.size() + 1);
        if (!fault.empty()) return fail(fault);
        lesson.addedCharacters = std::string(added);
        index.lessons.push_back(std::move(lesson));
    }
    if (index.lessons.empty()) index.error = "the index lists no lesson";
    return index;
}

// The pointer returned points into the index, so it holds only while the index lives and its
// lessons are unchanged. `why` is set only when the result is null.
const CourseLesson* findCourseLesson(const CourseIndex& index, std::string_view choice, std::string& why) {
    const std::size_t count = index.lessons.size();
    const std::string range = count == 0 ? "the course has no lessons"
                                         : "the course has lessons 1 to " + std::to_string(count);
    if (choice.empty()) {
        why = "no lesson named; " + range;
        return nullptr;
    }
    // A choice of digits alone is always a number, never the start of a name.
    if (std::all_of(choice.begin(), choice.end(), isDigit)) {
        // Leading zeros go first, so "007" finds lesson 7; "000" leaves nothing, becomes 0 and is
        // refused below.
        std::string_view digits = choice.substr(std::min(choice.find_first_not_of('0'), choice.size()));
        // More than nine digits is past any course; std::stoul is never asked.
        std::size_t number = digits.size() > 9 ? 0 : (digits.empty() ? 0 : std::stoul(std::string(digits)));
        if (number >= 1 && number <= count) return &index.lessons[number - 1];
        why = "there is no lesson " + std::string(choice) + "; " + range;
        return nullptr;
    }
    const std::string wanted = lowerCase(choice);
    std::vector<const CourseLesson*> matches;
    for (const CourseLesson& lesson : index.lessons) {
        // An exact name wins at once, even if it also begins other names: "home" is found beside
        // "home-row".
        if (lesson.name == wanted) return &lesson;
        if (lesson.name.starts_with(wanted)) matches.push_back(&lesson);
    }
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) {
        why = "no lesson name begins with " + quotedNameAlways(choice);
        return nullptr;
    }
    why = quotedNameAlways(choice) + " begins the names of " + std::to_string(matches.size()) + " lessons:";
    for (std::size_t i = 0; i < matches.size(); ++i) why += (i == 0 ? " " : ", ") + matches[i]->name;
    return nullptr;
}

// lessonIndex counts from 0, one less than the lesson's number; an index past the end gives the
// characters of the whole course.
std::string taughtCharacters(const CourseIndex& index, std::size_t lessonIndex) {
    std::string taught = " ";
    for (std::size_t i = 0; i < index.lessons.size() && i <= lessonIndex; ++i) {
        taught += index.lessons[i].addedCharacters;
    }
    return taught;
}

}  // namespace keylark
