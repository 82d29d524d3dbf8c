// The course generator on layouts written out here, key by key, and small
// word lists; the courses of the system's own layouts are checked beside the
// bundled course (tests/drill/course_content_test.cpp).
#include "progress/layout_course.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/course.hpp"

namespace keylark {
namespace {

// A row of keys from their characters without and with Shift, from column
// `first` on.
void addRow(KeyboardLayout& layout, KeyRow row, int first, std::string_view plain, std::string_view shifted) {
    for (std::size_t i = 0; i < plain.size(); ++i)
        layout.keys.push_back({row, first + static_cast<int>(i), plain[i], shifted[i]});
}

KeyboardLayout usKeys() {
    KeyboardLayout layout;
    layout.name = "us";
    addRow(layout, KeyRow::Number, 0, "`1234567890-=", "~!@#$%^&*()_+");
    addRow(layout, KeyRow::Top, 1, "qwertyuiop[]\\", "QWERTYUIOP{}|");
    addRow(layout, KeyRow::Home, 1, "asdfghjkl;'", "ASDFGHJKL:\"");
    addRow(layout, KeyRow::Bottom, 1, "zxcvbnm,./", "ZXCVBNM<>?");
    layout.keys.push_back({KeyRow::Space, 0, ' ', ' '});
    return layout;
}

std::vector<std::string> indexLines(const GeneratedCourse& course) {
    std::vector<std::string> lines;
    std::istringstream text(course.index);
    for (std::string line; std::getline(text, line);)
        if (!line.empty() && line.front() != '#') lines.push_back(line);
    return lines;
}

std::vector<std::string> lessonLines(const GeneratedLesson& lesson) {
    std::vector<std::string> lines;
    std::istringstream text(lesson.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

TEST(LayoutCourse, TeachesTheUsKeysInTheOrderOfTheBundledCourse) {
    const GeneratedCourse course = generateLayoutCourse(usKeys(), {});
    // clang-format off
    const std::vector<std::string> expected = {
        "01-home-row-f-j.dta\tfj",         "02-home-row-d-k.dta\tdk",
        "03-home-row-s-l.dta\tsl",         "04-home-row-a-semicolon.dta\ta;",
        "05-home-row-g-h.dta\tgh",         "06-home-row.dta\t",
        "07-top-row-e-i.dta\tei",          "08-top-row-r-u.dta\tru",
        "09-top-row-t-y.dta\tty",          "10-top-row-w-o.dta\two",
        "11-top-row-q-p.dta\tqp",          "12-bottom-row-v-m.dta\tvm",
        "13-bottom-row-b-n.dta\tbn",       "14-bottom-row-c-comma.dta\tc,",
        "15-bottom-row-x-period.dta\tx.",  "16-bottom-row-z-slash.dta\tz/",
        "17-alphabet.dta\t",               "18-capitals-left-hand.dta\tQWERTASDFGZXCVB",
        "19-capitals-right-hand.dta\tYUIOPHJKLNM",
        "20-punctuation.dta\t'\"?!:-",     "21-digits-left-hand.dta\t12345",
        "22-digits-right-hand.dta\t67890", "23-symbols-number-row.dta\t@#$%^&*()",
        // The rest by keys, at most ten a lesson, each bracket with its mate.
        "24-symbols-more.dta\t`~_=+",      "25-symbols-more-2.dta\t[{]}\\|<>",
        "26-prose.dta\t",
    };
    // clang-format on
    EXPECT_EQ(indexLines(course), expected);
    EXPECT_TRUE(parseCourseIndex(course.index).ok()) << parseCourseIndex(course.index).error;
    EXPECT_EQ(course.index.rfind("# The course for the keyboard layout us, in teaching order", 0), 0u) << course.index;
}

TEST(LayoutCourse, LeavesOutWhatTheLayoutDoesNotType) {
    struct GapCase {
        const char* name;
        KeyboardLayout layout;
        std::vector<std::string> firstLessons;
    };
    KeyboardLayout noSemicolon = usKeys();  // as a layout whose key there types no ASCII
    std::erase_if(noSemicolon.keys, [](const LayoutKey& key) { return key.unshifted == ';'; });
    KeyboardLayout noPair = noSemicolon;
    std::erase_if(noPair.keys, [](const LayoutKey& key) { return key.unshifted == 'a'; });
    const std::vector<GapCase> cases = {
        {"OneKeyOfAPair",
         noSemicolon,
         {"01-home-row-f-j.dta\tfj", "02-home-row-d-k.dta\tdk", "03-home-row-s-l.dta\tsl", "04-home-row-a.dta\ta"}},
        {"BothKeysOfAPair",
         noPair,
         {"01-home-row-f-j.dta\tfj", "02-home-row-d-k.dta\tdk", "03-home-row-s-l.dta\tsl", "04-home-row-g-h.dta\tgh"}},
    };
    for (const GapCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines = indexLines(generateLayoutCourse(row.layout, {}));
        lines.resize(row.firstLessons.size());
        EXPECT_EQ(lines, row.firstLessons);
    }
}

// A layout of digits and signs only, as a keymap of another script leaves
// it: no alphabet and no capitals, and still forty lines a lesson.
TEST(LayoutCourse, MakesACourseOfALayoutWithoutLetters) {
    KeyboardLayout layout;
    layout.name = "signs";
    addRow(layout, KeyRow::Number, 1, "1234567890", "!@#$%^&*()");
    addRow(layout, KeyRow::Bottom, 8, ",./", ";:?");
    layout.keys.push_back({KeyRow::Space, 0, ' ', ' '});
    const GeneratedCourse course = generateLayoutCourse(layout, {"the\nand\n", {"The cat sat.\r\n"}});
    const CourseIndex index = parseCourseIndex(course.index);
    ASSERT_TRUE(index.ok()) << index.error;
    for (const GeneratedLesson& lesson : course.lessons) {
        SCOPED_TRACE(lesson.fileName);
        EXPECT_EQ(lesson.fileName.find("alphabet"), std::string::npos);
        EXPECT_EQ(lesson.fileName.find("capitals"), std::string::npos);
        EXPECT_GE(lessonLines(lesson).size(), 40u);
    }
    EXPECT_EQ(taughtCharacters(index, index.lessons.size()).size(), 1u + 10 + 10 + 6);
}

// A handful of words makes a few lines of them, not a lesson of the same
// words over and over; letter groups make up the rest.
TEST(LayoutCourse, MakesFewWordLinesOfFewWords) {
    const std::string words = "dad\nfad\nlad\nsad\nsalad\nflask\nask\nall\nfall\n";
    const GeneratedCourse course = generateLayoutCourse(usKeys(), {words, {}});
    const GeneratedLesson& lesson = course.lessons[3];  // a and ; join the home row
    ASSERT_EQ(lesson.fileName, "04-home-row-a-semicolon.dta");
    std::size_t wordLines = 0;
    for (const std::string& line : lessonLines(lesson)) {
        std::istringstream chunks(line);
        std::size_t known = 0;
        std::size_t total = 0;
        for (std::string chunk; chunks >> chunk; ++total) {
            if (!chunk.empty() && chunk.back() == ';') chunk.pop_back();
            known += words.find("\n" + chunk + "\n") != std::string::npos || words.starts_with(chunk + "\n");
        }
        if (known == total) ++wordLines;
    }
    EXPECT_GE(wordLines, 4u);
    EXPECT_LE(wordLines, 8u);
    EXPECT_GE(lessonLines(lesson).size(), 40u);
}

}  // namespace
}  // namespace keylark
