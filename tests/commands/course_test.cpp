/*
 * Turns the text of a course index into numbered lessons and then asks that result for a single
 * lesson or for the characters taught so far. The tests work on strings alone, most of them on one
 * shared sample of six lessons, so no file is opened. Parsing is all or nothing: a fault gives an
 * error text and no lessons, and the tests therefore check ok() before they use a result. The
 * searches and the character sets depend on the order of the lessons, which the parser enforces
 * through the numbers in the file names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/course.hpp"

namespace keylark {
namespace {

// A small course in the index format, with a comment, a blank line and the
// carriage returns of a file written on DOS.
const std::string sampleIndex =
    "# file\tadded\r\n"
    "01-home-row-f-j.dta\tfj\r\n"
    "\r\n"
    "02-home-row-d-k.dta\tdk\r\n"
    "03-home-row.dta\tasl;gh\r\n"
    "04-top-row-f-j.dta\trtyu\r\n"
    "05-top-row-d-k.dta\tei\r\n"
    "06-prose.dta\t\r\n";

TEST(CourseIndex, ReadsLessonsInOrder) {
    CourseIndex index = parseCourseIndex(sampleIndex);
    ASSERT_TRUE(index.ok()) << index.error;
    ASSERT_EQ(index.lessons.size(), 6u);
    // Positions count from 0 and lesson numbers from 1. The comment and the blank line take no
    // number, so the fifth line of the text is lesson 3.
    const CourseLesson& third = index.lessons[2];
    EXPECT_EQ(third.number, 3);
    EXPECT_EQ(third.name, "home-row");
    EXPECT_EQ(third.fileName, "03-home-row.dta");
    EXPECT_EQ(third.addedCharacters, "asl;gh");
    // The name is the file name without its number and extension. The tab is required even where
    // no characters follow it, as in this row.
    EXPECT_EQ(index.lessons[5].name, "prose");
    EXPECT_EQ(index.lessons[5].addedCharacters, "");
}

TEST(CourseIndex, LineFeedsAloneAndNoFinalLineEnd) {
    // The last row has no line end and must still be read as a full lesson.
    CourseIndex index = parseCourseIndex("01-a.dta\tab\n02-b.dta\tcd");
    ASSERT_TRUE(index.ok()) << index.error;
    ASSERT_EQ(index.lessons.size(), 2u);
    EXPECT_EQ(index.lessons[1].addedCharacters, "cd");
}

TEST(CourseIndex, FaultsNameTheLineAndTheFault) {
    struct FaultCase {
        const char* name;
        std::string text;
        std::string expectedError;
    };
    const std::vector<FaultCase> cases = {
        {"Empty", "", "the index lists no lesson"},
        {"OnlyComments", "# nothing yet\n\n", "the index lists no lesson"},
        {"NoTab", "01-a.dta ab\n", "line 1: no tab between the file name and the characters it adds"},
        {"TwoTabs", "01-a.dta\tab\tc\n", "line 1: more than one tab"},
        {"OutOfOrder", "01-a.dta\ta\n# gap\n03-c.dta\tc\n", "line 3: file name '03-c.dta' should be numbered 02"},
        {"OneDigit", "1-a.dta\ta\n",
         "line 1: file name '1-a.dta' is not NN-name.dta (a name of lower-case letters, digits and hyphens)"},
        {"NoName", "01-.dta\ta\n",
         "line 1: file name '01-.dta' is not NN-name.dta (a name of lower-case letters, digits and hyphens)"},
        {"OtherExtension", "01-a.txt\ta\n",
         "line 1: file name '01-a.txt' is not NN-name.dta (a name of lower-case letters, digits and hyphens)"},
        {"PathInName", "01-../../etc/passwd.dta\ta\n",
         "line 1: file name '01-../../etc/passwd.dta' is not NN-name.dta (a name of lower-case letters, digits "
         "and hyphens)"},
        {"CapitalInName", "01-Home.dta\ta\n",
         "line 1: file name '01-Home.dta' is not NN-name.dta (a name of lower-case letters, digits and hyphens)"},
        {"BlankAdded", "01-a.dta\ta b\n",
         "line 1: added character code 32 is not printable ASCII other than the blank"},
        {"NonAsciiAdded", "01-a.dta\ta\xe9\n",
         "line 1: added character code 233 is not printable ASCII other than the blank"},
        {"ListedTwice", "01-a.dta\taba\n", "line 1: 'a' is listed twice"},
        {"TaughtBefore", "01-a.dta\tab\n02-b.dta\tcb\n", "line 2: 'b' is already taught by lesson 1, before lesson 2"},
    };
    for (const FaultCase& row : cases) {
        SCOPED_TRACE(row.name);
        CourseIndex index = parseCourseIndex(row.text);
        EXPECT_FALSE(index.ok());
        EXPECT_EQ(index.error, row.expectedError);
        // The good rows before a fault are dropped as well: TaughtBefore has a valid first lesson
        // and still returns none.
        EXPECT_TRUE(index.lessons.empty());
    }
}

TEST(CourseIndex, FindsALessonByNumberOrName) {
    struct FindCase {
        const char* name;
        std::string choice;
        int expectedNumber;  // 0: none found
        std::string expectedWhy;
    };
    // Digits are taken as a number, and a number too large for 64 bits is reported as typed. Other
    // text is tried as a whole name first and then as a beginning, ignoring case. That order
    // matters for "home-row": it begins three names, but it is the whole name of lesson 3 and so
    // is not ambiguous.
    const std::vector<FindCase> cases = {
        {"Number", "3", 3, ""},
        {"LeadingZero", "03", 3, ""},
        {"LastNumber", "6", 6, ""},
        {"NumberZero", "0", 0, "there is no lesson 0; the course has lessons 1 to 6"},
        {"NumberTooHigh", "7", 0, "there is no lesson 7; the course has lessons 1 to 6"},
        {"HugeNumber", "99999999999999999999", 0,
         "there is no lesson 99999999999999999999; the course has lessons 1 to 6"},
        {"WholeName", "prose", 6, ""},
        {"UniquePrefix", "pr", 6, ""},
        {"WholeNameBeginsOthers", "home-row", 3, ""},
        {"PrefixOfOneTopRow", "top-row-d", 5, ""},
        {"CapitalsIgnored", "PROSE", 6, ""},
        {"Ambiguous", "top", 0, "'top' begins the names of 2 lessons: top-row-f-j, top-row-d-k"},
        {"AmbiguousHome", "home-row-", 0, "'home-row-' begins the names of 2 lessons: home-row-f-j, home-row-d-k"},
        {"Unknown", "bottom", 0, "no lesson name begins with 'bottom'"},
        {"NegativeIsAName", "-1", 0, "no lesson name begins with '-1'"},
        {"Empty", "", 0, "no lesson named; the course has lessons 1 to 6"},
    };
    const CourseIndex index = parseCourseIndex(sampleIndex);
    ASSERT_TRUE(index.ok()) << index.error;
    for (const FindCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Made new for each row, so the reason of one search cannot pass for that of the next.
        std::string why;
        const CourseLesson* found = findCourseLesson(index, row.choice, why);
        if (row.expectedNumber == 0) {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(why, row.expectedWhy);
        } else {
            ASSERT_NE(found, nullptr) << why;
            EXPECT_EQ(found->number, row.expectedNumber);
        }
    }
}

TEST(CourseIndex, TaughtCharactersGrowLessonByLesson) {
    const CourseIndex index = parseCourseIndex(sampleIndex);
    ASSERT_TRUE(index.ok()) << index.error;
    // The second argument is a position, not a lesson number, so 0 gives what lesson 1 teaches.
    // The blank leads the result although no lesson adds it; the parser refuses it as an added
    // character.
    EXPECT_EQ(taughtCharacters(index, 0), " fj");
    EXPECT_EQ(taughtCharacters(index, 2), " fjdkasl;gh");
    EXPECT_EQ(taughtCharacters(index, 5), " fjdkasl;ghrtyuei");
    // A position past the end counts as the last lesson, here 40 as 5.
    EXPECT_EQ(taughtCharacters(index, 40), taughtCharacters(index, 5));
    // Without lessons the blank is still there, so the result is not empty.
    EXPECT_EQ(taughtCharacters(CourseIndex{}, 0), " ");
}

}  // namespace
}  // namespace keylark
