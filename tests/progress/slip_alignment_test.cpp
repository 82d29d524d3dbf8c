// The typed keys aligned with the asked line: the fewest slips, placed where
// a learner would place them, the same way every time; and the counts made
// from them.
#include <gtest/gtest.h>

#include <numeric>

#include "progress/slip_alignment.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

// The columns as one character each: '.' a right key, 's' a substitution,
// '+' an extra key, '-' a missed key, '~' a swapped one, ' ' untyped.
std::string columnsOf(const LineAlignment& alignment) {
    // The kind's number is the index into this string, so its characters must stand in the order
    // of PairKind. A kind added or moved there needs the same change here, or the expected columns
    // would silently mean something else.
    std::string columns;
    for (const AlignedPair& pair : alignment.pairs) columns += ".s+-~ "[static_cast<int>(pair.kind)];
    return columns;
}

std::string slipText(const Slip& slip) {
    // Both places count from 0, the first in the asked line and the second in the typed keys. For
    // an extra key the asked place is the character it was typed before, or the line's length at
    // the end: x after "abc" is at 3/3. For a missed key the typed place is where it would have
    // come.
    const std::string where = " at " + std::to_string(slip.asked) + "/" + std::to_string(slip.typed);
    switch (slip.kind) {
    case SlipKind::Substitution:
        return std::string("typed ") + slip.typedCharacter + " for " + slip.askedCharacter + where;
    case SlipKind::Extra: return std::string("extra ") + slip.typedCharacter + where;
    case SlipKind::Missed: return std::string("missed ") + slip.askedCharacter + where;
    // A swap holds the first asked character and the first typed one, which together are the asked
    // pair. For "the" typed as "hte" these are t and h, printed as "swap th".
    case SlipKind::Swap: return std::string("swap ") + slip.askedCharacter + slip.typedCharacter + where;
    }
    // Reached only by a kind outside the four above; the empty text then fails the comparison with
    // the expected slip.
    return "";
}

std::vector<std::string> slipTexts(const LineAlignment& alignment) {
    std::vector<std::string> texts;
    for (const Slip& slip : alignment.slips) texts.push_back(slipText(slip));
    return texts;
}

// Eight groups of three letters and seven spaces make 31 characters, the length that the counts of
// the test for one extra key build on.
const char* const issueLine = "fff jjj fff jjj fff jjj fff jjj";

TEST(SlipAlignment, SlipsOfATypedLine) {
    // The flag endedEarly decides what becomes of the asked characters after the last key. With
    // nothing typed, "ab" gives two missed keys when the line was typed through, while an empty
    // line that ended early has only untyped characters and no slip. A swap fills two columns but
    // is one slip.
    struct Case {
        const char* name;
        std::string asked;
        std::string typed;
        bool endedEarly;
        std::string columns;
        std::vector<std::string> slips;
    } cases[] = {
        {"AllRight", "the cat", "the cat", false, ".......", {}},
        {"OneSubstitution", "the cat", "thr cat", false, "..s....", {"typed r for e at 2/2"}},
        {"OneExtraKey", "abc def", "abcx def", false, "...+....", {"extra x at 3/3"}},
        {"OneMissedKey", "abc def", "ab def", true, "..-....", {"missed c at 2/2"}},
        {"OneSwap", "the cat", "hte cat", false, "~~.....", {"swap th at 0/0"}},
        {"TwoExtraKeysInARow", "abc def", "abcxy def", false, "...++....", {"extra x at 3/3", "extra y at 3/4"}},
        {"ExtraKeyAtTheStart", "abc", "xabc", false, "+...", {"extra x at 0/0"}},
        {"ExtraKeyAtTheEnd", "abc", "abcx", false, "...+", {"extra x at 3/3"}},
        {"KeysPastTheEndAreExtra",
         "abc",
         "abcabc",
         false,
         "...+++",
         {"extra a at 3/3", "extra b at 3/4", "extra c at 3/5"}},
        {"LineTypedTwiceOver",
         "fff jjj",
         "fff jjjfff jjj",
         false,
         ".......+++++++",
         {"extra f at 7/7", "extra f at 7/8", "extra f at 7/9", "extra   at 7/10", "extra j at 7/11", "extra j at 7/12",
          "extra j at 7/13"}},
        {"LineLeftHalfTyped", "fff jjj fff jjj", "fff jjj", true, ".......        ", {}},
        {"EmptyTypedLine", "fff jjj", "", true, "       ", {}},
        {"TheExtraKeyOfARunIsItsLast", "fff jjj fff", "fff jjjj fff", false, ".......+....", {"extra j at 7/7"}},
        {"TheMissedKeyOfARunIsItsLast", "aab", "ab", true, ".-.", {"missed a at 1/1"}},
        {"KeysReachAsFarAsTheyCan", "abcd", "abx", true, "..s ", {"typed x for c at 2/2"}},
        {"MissedKeyBeforeTheEnd", "abcd", "abd", true, "..-.", {"missed c at 2/2"}},
        {"LastKeyLeftIsUntyped", "abcd", "abc", true, "... ", {}},
        {"TwoSwapsInARow", "abcd", "badc", false, "~~~~", {"swap ab at 0/0", "swap cd at 2/2"}},
        {"DoubledLettersAreNoSwap", "aa", "aa", false, "..", {}},
        {"WrongKeyPastAnExtraOne",
         "the cat",
         "thee cst",
         false,
         "...+..s.",
         {"extra e at 3/3", "typed s for a at 5/6"}},
        {"NothingTypedOfALineTypedThrough", "ab", "", false, "--", {"missed a at 0/0", "missed b at 1/0"}},
        {"EmptyLine", "", "xy", false, "++", {"extra x at 0/0", "extra y at 0/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When several alignments have equally few slips, the cases fix which one is taken. For
        // "abcd" and "abx" ended early, x could be an extra key with c and d untyped, or a wrong
        // key for c; both cost one slip, and the one that reaches further into the line wins. In a
        // run of equal letters the slip goes to the last: the fourth j of "jjjj" is the extra one,
        // at 7.
        const LineAlignment alignment = alignKeys(c.asked, c.typed, c.endedEarly);
        EXPECT_EQ(columnsOf(alignment), c.columns);
        EXPECT_EQ(slipTexts(alignment), c.slips);
        EXPECT_EQ(alignment.endedEarly, c.endedEarly);
    }
}

// One extra j at position 8: the drill counts 13 errors of 32 keys; the
// alignment finds the one slip.
TEST(SlipAlignment, OneExtraKeyIsOneSlipNotThirteenErrors) {
    const std::string typed = "fff jjjj fff jjj fff jjj fff jjj";
    ASSERT_EQ(typed.size(), 32u);
    // Compared place by place, the extra j shifts the rest by one. Each of the six asked spaces
    // from place 7 on then meets a letter, and the letter after each space meets a space, which
    // makes 12. The 32nd key lies past the end of the line and brings it to 13.
    EXPECT_EQ(drillErrors(issueLine, typed), 13);
    const LineAlignment alignment = alignKeys(issueLine, typed, false);
    EXPECT_EQ(slipTexts(alignment), std::vector<std::string>{"extra j at 7/7"});
    // The place after the last asked character, so nothing of the line counts as untyped.
    EXPECT_EQ(alignment.untypedFrom, 31);

    LineRecord line{issueLine, {}, false};
    // Only the characters matter to the counts checked here; the other two fields of a typed key
    // stay at 0 and false.
    for (char c : typed) line.typed.push_back({c, 0, false});
    const AlignedCounts counts = alignedCounts({line});
    // The four counts are substitutions, extra keys, missed keys and swaps, in that order.
    EXPECT_EQ(counts.slips, (SlipCounts{0, 1, 0, 0}));
    EXPECT_EQ(counts.drillErrors, 13);
    EXPECT_EQ(counts.keystrokes, 32);
    EXPECT_TRUE(counts.confusions.empty()) << "nothing typed for space";
    // Counts are found by character code less firstKeyCode. The numbers are those of the asked
    // line: 7 spaces, 12 j and 12 f make its 31 characters, though 13 j were typed.
    EXPECT_EQ(counts.keys[' ' - firstKeyCode], (KeyCount{7, 0}));
    EXPECT_EQ(counts.keys['j' - firstKeyCode], (KeyCount{12, 0})) << "an extra key counts for no character";
    EXPECT_EQ(counts.keys['f' - firstKeyCode], (KeyCount{12, 0}));
}

TEST(SlipAlignment, CountsOfKeysAndConfusions) {
    const auto record = [](std::string asked, std::string_view typed, bool early) {
        LineRecord line{std::move(asked), {}, early};
        for (char c : typed) line.typed.push_back({c, 0, false});
        return line;
    };
    // The lines give one kind of trouble each where they can: two wrong keys, r for e and s for a;
    // a swapped t and h; a line left after six keys; and an extra x at the end. None has a missed
    // key.
    const AlignedCounts counts = alignedCounts({
        record("the cat", "thr cst", false),
        record("the rat", "hte rat", false),
        record("the end is near", "the en", true),
        record("ab", "abx", false),
    });
    EXPECT_EQ(counts.slips, (SlipCounts{2, 1, 0, 1}));
    EXPECT_EQ(counts.lines, 4);
    EXPECT_EQ(counts.linesEndedEarly, 1);
    EXPECT_EQ(counts.keystrokes, 7 + 7 + 6 + 3);
    // The four are the e of "the" in three lines and that of "end"; the e of "near" was never
    // reached and is not asked. The one miss is the r typed in the first line.
    EXPECT_EQ(counts.keys['e' - firstKeyCode], (KeyCount{4, 1})) << "the e of end is asked, near untyped";
    // Two t each in "the cat" and "the rat" and one in "the end" make five. Only the swap in "hte"
    // counts against t, and against h as well, so one slip can add a miss to two keys.
    EXPECT_EQ(counts.keys['t' - firstKeyCode], (KeyCount{5, 1})) << "a swap slips both of its keys";
    EXPECT_EQ(counts.keys['h' - firstKeyCode], (KeyCount{3, 1}));
    EXPECT_EQ(counts.keys['a' - firstKeyCode], (KeyCount{3, 1}));
    EXPECT_EQ(counts.keys['x' - firstKeyCode], (KeyCount{}));
    // Only substitutions become confusions. The swapped t and h and the extra x have no entry,
    // because neither says that one key was taken for another.
    EXPECT_EQ((std::map<std::pair<char, char>, std::int64_t>{{{'e', 'r'}, 1}, {{'a', 's'}, 1}}), counts.confusions);
    // The pair seen most often comes first, though e and r stand first in the call and a map would
    // order by character alone.
    EXPECT_EQ(confusionList({{{'e', 'r'}, 1}, {{'a', 's'}, 3}, {{'b', 'v'}, 1}}).front().expected, 'a');
}

// The optimal string alignment distance, the plain way, as the oracle.
int distance(std::string_view a, std::string_view b, bool freeEnd) {
    // d[i][j] is the cost of turning the first j asked characters into the first i typed keys, so
    // rows follow b, the typed text, and columns follow a, the asked one. The extra row and column
    // stand for empty beginnings.
    std::vector<std::vector<int>> d(b.size() + 1, std::vector<int>(a.size() + 1));
    for (std::size_t i = 0; i <= b.size(); ++i) {
        for (std::size_t j = 0; j <= a.size(); ++j) {
            if (i == 0 || j == 0) {
                // Against an empty beginning each key is extra or each character is missed, so the
                // cost is the length of the other side.
                d[i][j] = static_cast<int>(i + j);
                continue;
            }
            d[i][j] = std::min({d[i - 1][j - 1] + (b[i - 1] == a[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
            // Two neighbours typed in the wrong order cost one slip, not the two that
            // substitutions would cost. Both indexes must be past 1, or the step back by two would
            // leave the table.
            if (i > 1 && j > 1 && b[i - 1] == a[j - 2] && b[i - 2] == a[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    // With a free end the typed keys must all be used, but the asked line may stop anywhere, so
    // the cheapest cell of the last row counts. For "abcd" typed as "abc" that is 0 at column 3,
    // where the full distance is 1.
    return freeEnd ? *std::min_element(d[b.size()].begin(), d[b.size()].end()) : d[b.size()][a.size()];
}

// Lines with slips of every kind, few and many: the slips are as few as the
// oracle says, and the columns take every character and key once, in order.
TEST(SlipAlignment, RandomLinesAlignOptimally) {
    // The fixed seed makes the 400 rounds the same on each run, so the round number in a failure's
    // trace is enough to find the case again.
    SplitMix64 random{11};
    for (int round = 0; round < 400; ++round) {
        std::string asked;
        // Nine characters can be asked, the space among them, in lines of 1 to 100. The small set
        // makes runs and repeated letters common, which is where several alignments compete.
        for (std::size_t i = 1 + random.below(100); i > 0; --i) asked += "asdfjkl; "[random.below(9)];
        std::string typed;
        // A value from 2 to 31: a slip on about every second key at worst, and on about one in 31
        // at best.
        const std::size_t slipEvery = 2 + random.below(30);
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (random.below(slipEvery) != 0) {
                typed += asked[i];
                continue;
            }
            // The wrong keys come from qwer and the extra ones from zxcv, letters that no asked
            // line holds, so such a key can never pass for a right one elsewhere in the line.
            switch (random.below(4)) {
            case 0: typed += "qwer"[random.below(4)]; break;
            case 1: typed += asked[i], typed += "zxcv"[random.below(4)]; break;
            case 2: break;
            default:
                // A swap types the next character first and then steps over it, so that it is not
                // typed again. At the last character there is no neighbour; nothing is typed, and
                // the slip becomes a missed key.
                if (i + 1 < asked.size()) typed += asked[i + 1], typed += asked[i], ++i;
            }
        }
        const bool early = random.below(3) == 0;
        // The cut may fall anywhere, from no key to all of them. The 1 added keeps the range from
        // being empty when nothing was typed, and allows the uncut length.
        if (early) typed.resize(random.below(typed.size() + 1));
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << asked << " | " << typed);
        const LineAlignment alignment = alignKeys(asked, typed, early);
        // The number of slips put in is no measure here, since they can merge: swapping two equal
        // letters changes nothing. Only the fewest possible number, as the oracle finds it, can be
        // expected.
        EXPECT_EQ(static_cast<int>(alignment.slips.size()), distance(asked, typed, early));
        EXPECT_EQ(alignment.slips, alignKeys(asked, typed, early).slips);
        // The next place expected on each side. A pair has -1 on the side it does not use, as an
        // extra key does for the asked line, so a counter moves only when its side takes part. Any
        // place skipped, repeated or out of order breaks the equality.
        int nextAsked = 0;
        int nextTyped = 0;
        for (const AlignedPair& pair : alignment.pairs) {
            if (pair.asked >= 0) {
                EXPECT_EQ(pair.asked, nextAsked++);
            }
            if (pair.typed >= 0) {
                EXPECT_EQ(pair.typed, nextTyped++);
            }
            if (pair.kind == PairKind::Untyped) {
                EXPECT_GE(pair.asked, alignment.untypedFrom);
            }
        }
        // Without these two checks an alignment that stopped halfway would pass the loop above,
        // for the places it did give would be in order.
        EXPECT_EQ(nextAsked, static_cast<int>(asked.size()));
        EXPECT_EQ(nextTyped, static_cast<int>(typed.size()));
    }
}

// Keys far beyond any line are extra keys without an alignment of their own.
TEST(SlipAlignment, KeysBeyondTheLimitAreExtra) {
    const std::string typed = std::string("abc") + std::string(alignedLimit + 10, 'x');
    const LineAlignment alignment = alignKeys("abc", typed, false);
    // The first three keys are right, and each of the alignedLimit + 10 keys after them is a slip
    // of its own; none is dropped for being too far out.
    EXPECT_EQ(alignment.slips.size(), typed.size() - 3);
    EXPECT_EQ(alignment.pairs.back(), (AlignedPair{PairKind::Extra, -1, static_cast<int>(typed.size()) - 1}));
}

}  // namespace
}  // namespace keylark
