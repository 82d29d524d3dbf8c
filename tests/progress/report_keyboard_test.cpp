// The keyboard of the report: the levels of a key's misses, shifted
// characters, the grid within its columns, the keys of a layout in their
// places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fakes/keyboard_fixture.hpp"
#include "progress/report.hpp"
#include "progress/report_keyboard.hpp"

namespace keylark {
namespace {

TEST(ReportKeyboard, MissLevels) {
    struct Case {
        const char* name;
        std::int64_t asked;
        std::int64_t missed;
        int level;
    } cases[] = {
        {"NeverAsked", 0, 0, -1},    {"NoMisses", 50, 0, 0},         {"JustUnderTwoPercent", 1000, 19, 1},
        {"TwoPercent", 1000, 20, 2}, {"JustUnderFive", 1000, 49, 2}, {"FivePercent", 100, 5, 3},
        {"TenPercent", 10, 1, 4},    {"AllMissed", 7, 7, 4},         {"HugeCounts", 4'000'000'000'000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(missLevel(c.asked, c.missed), c.level);
    }
}

TEST(ReportKeyboard, ShiftedCharactersCountForTheirKey) {
    ProgressReport report;
    report.keyRuns = 1;
    // 'A' missed 10 in 10, 'a' never: the a key is 10 in 20, shaded fully.
    report.keys['A' - firstKeyCode] = {10, 10};
    report.keys['a' - firstKeyCode] = {10, 0};
    report.keys['!' - firstKeyCode] = {100, 1};
    const auto lines = keyboardLines(report, ReportStyle{80, false, false}, 80);
    EXPECT_NE(lines[3].find("a@@ s  "), std::string::npos) << lines[3];
    EXPECT_NE(lines[1].find("1:: 2  "), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back(), "No wrong keys in the last run");
}

TEST(ReportKeyboard, GridKeepsToTheColumns) {
    const std::vector<std::string> entries = {"typed r for t: 14", "typed a for s: 3", "typed space for n: 120"};
    EXPECT_EQ(gridLines(entries, 60),
              (std::vector<std::string>{"  typed r for t: 14" + std::string(8, ' ') + "typed a for s: 3",
                                        "  typed space for n: 120"}))
        << "each entry takes the widest one's columns and three more";
    EXPECT_EQ(gridLines(entries, 76).size(), 1u);
}

// The keyboard is drawn from the layout's own keys: a key the layout lacks
// leaves its place blank, and the ISO key stands left of the bottom row.
TEST(ReportKeyboard, DrawnFromTheLayout) {
    ProgressReport report;
    report.keyRuns = 1;
    report.keys['r' - firstKeyCode] = {100, 20};
    report.keys['>' - firstKeyCode] = {10, 0};
    const auto lines = keyboardLines(report, ReportStyle{80, false, false}, 80, fakes::smallLayout());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "Keys by miss rate, the last run",
                  "                 4",
                  "               e   r@@ t   y",
                  "        a   s       f           j",
                  "      <               v",
                  "                  space",
              }));
}

}  // namespace
}  // namespace keylark
