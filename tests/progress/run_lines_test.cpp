// A run's per-key counts made from its lines aligned with the keys typed.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fakes/typed_line.hpp"
#include "progress/run_lines.hpp"

namespace keylark {
namespace {

using fakes::typedLine;

// Only characters 32-126 have counts and confusions of their own: a tab or a
// byte above 127 in the line is aligned like any other, but counted for no
// key.
TEST(RunLines, KeysWithoutAPrintableAskedCharacter) {
    RunToStore record;
    recordRunLines(record, {typedLine("\t\xB0~ ", "aa~~")});
    EXPECT_EQ(keyCount(record, '~'), (KeyCount{1, 0}));
    EXPECT_EQ(keyCount(record, ' '), (KeyCount{1, 1}));
    EXPECT_EQ(record.confusions, (std::map<std::pair<char, char>, std::int64_t>{{{' ', '~'}, 1}}));
    std::int64_t asked = 0;
    for (const KeyCount& count : record.keys) asked += count.asked;
    EXPECT_EQ(asked, 2);
}

// The counts of each kind of slip, and a line left half typed, whose rest
// is counted for no key.
TEST(RunLines, CountsOfTheAlignedSlips) {
    RunToStore record;
    const AlignedCounts counts = recordRunLines(
        record, {typedLine("the cat", "hte caat"), typedLine("dog", "dgo"), typedLine("sat on", "sta")});
    EXPECT_EQ(counts.slips, (SlipCounts{0, 1, 0, 3}));
    EXPECT_EQ(counts.linesEndedEarly, 1);
    EXPECT_EQ(keyCount(record, 't'), (KeyCount{3, 2}));  // th swapped, at swapped; the cat's t right
    EXPECT_EQ(keyCount(record, 'a'), (KeyCount{2, 1}));
    EXPECT_EQ(keyCount(record, 'o'), (KeyCount{1, 1}));
    EXPECT_EQ(keyCount(record, 'n'), (KeyCount{0, 0}));
    EXPECT_TRUE(record.confusions.empty());
}

}  // namespace
}  // namespace keylark
