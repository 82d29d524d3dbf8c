// The review of a run: each line as asked and typed, aligned, with its slips
// marked; the slips by kind, the keys slipped most and the slowest pairs; in
// every form and width; as JSON; and the sentence after the final screen.
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/text_lines.hpp"
#include "progress/review_text.hpp"

namespace keylark {
namespace {

using fakes::linesOf;
using fakes::withoutColor;

// A line typed as typed, one key every stepMs, the keys in pausedBefore after
// a pause; ended early when fewer keys than characters came.
LineRecord lineOf(std::string asked, std::string_view typed, std::int64_t stepMs = 200,
                  std::vector<std::size_t> pausedBefore = {}) {
    LineRecord line{std::move(asked), {}, false};
    std::int64_t atMs = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // Time moves on before the key is stored, so the first key comes at stepMs, not at 0: the
        // default gives 200, 400, 600.
        atMs += stepMs;
        const bool paused = std::find(pausedBefore.begin(), pausedBefore.end(), i) != pausedBefore.end();
        line.typed.push_back({typed[i], atMs, paused});
    }
    // Only the lengths are compared, so a missed key sets the flag too: "the rat sat on the mat"
    // gets 21 keys for 22 characters. The review still doesn't report that line as ended early,
    // since the alignment reaches its last character.
    line.endedEarly = typed.size() < line.asked.size();
    return line;
}

// One extra j after the first jjj shifts all that follows. Compared place by place, 12 of the 31
// characters differ and the 32nd key falls past the end, which gives the drill's 13 errors;
// aligned, it is one slip.
const std::string issueLine = "fff jjj fff jjj fff jjj fff jjj";
const std::string issueTyped = "fff jjjj fff jjj fff jjj fff jjj";

std::vector<LineRecord> sampleRun() {
    return {
        lineOf(issueLine, issueTyped),
        lineOf("the rat sat on the mat", "hte rxt sat on the mt"),
        lineOf("fff jjj fff jjj", "fff j"),
    };
}

TEST(ReviewText, LinesAlignedWithTheirSlipsMarked) {
    const std::string text = reviewText(reviewRun(sampleRun()), "Review of the last run",
                                        ReportStyle{80, false, false});
    // The keys are 32 + 21 + 5 = 58 and the drill errors 13 + 4 + 0 = 17. The a is asked 3 times,
    // in rat, sat and mat, and slipped twice, by the x and by the missed one; the extra j counts
    // against no asked key. All keys are 200 ms apart, so the pairs tie on time and the more
    // frequent come first.
    const std::string expected =
        "Review of the last run\n"
        "3 lines, 58 keys: 4 slips (the drill counted 17 errors)\n"
        "1 line ended early (its untyped rest is not counted)\n"
        "  ^ wrong key       + extra key       - missed key      <> swapped keys\n"
        "\n"
        "Line 1: 1 slip (the drill counted 13 errors)\n"
        "  asked fff jjj  fff jjj fff jjj fff jjj\n"
        "  typed fff jjjj fff jjj fff jjj fff jjj\n"
        "               +\n"
        "\n"
        "Line 2: 3 slips (the drill counted 4 errors)\n"
        "  asked the rat sat on the mat\n"
        "  typed hte rxt sat on the m t\n"
        "        <>   ^              -\n"
        "\n"
        "Line 3: no slips; ended early, 10 characters not typed\n"
        "  asked fff jjj fff jjj\n"
        "  typed fff j\n"
        "\n"
        "Slips by kind\n"
        "  wrong keys        1  typed x for a\n"
        "  extra keys        1  an extra j\n"
        "  missed keys       1  a missed a\n"
        "  swapped keys      1  t and h swapped\n"
        "\n"
        "Keys slipped most\n"
        "  a  2 of 3   h  1 of 2   t  1 of 5\n"
        "\n"
        "Slowest key pairs\n"
        "  f f  200 ms, 10 times      j j  200 ms, 8 times       space j  200 ms, 5 times\n"
        "  f space  200 ms, 5 times   space f  200 ms, 3 times   e space  200 ms, 2 times\n";
    EXPECT_EQ(text, expected);
}

// In UTF-8 the gaps are dots and a slipped space is shown; color paints the
// slips and adds nothing else.
TEST(ReviewText, GapsAndSpacesInUtf8AndColor) {
    // Two keys are extra, the x and the second space, so the asked row gets two gaps while its
    // real space stays blank.
    const RunReview review = reviewRun({lineOf("ab cd", "abx c d")});
    const auto utf8 = linesOf(reviewText(review, "R", ReportStyle{80, false, true}));
    // Stops the test if rows are missing, since the next checks index into them.
    ASSERT_GE(utf8.size(), 9u);
    EXPECT_EQ(utf8[5], "  asked ab· c·d");
    EXPECT_EQ(utf8[6], "  typed abx c␣d");
    EXPECT_EQ(utf8[7], "          +  +");
    const std::string colored = reviewText(review, "R", ReportStyle{80, true, true});
    EXPECT_EQ(withoutColor(colored), reviewText(review, "R", ReportStyle{80, false, true}));
    EXPECT_NE(colored.find("\x1b[1;34mx\x1b[0m"), std::string::npos) << "the extra key in its color";
    EXPECT_NE(colored.find("\x1b[1;34m+\x1b[0m"), std::string::npos) << "and its mark";
}

TEST(ReviewText, EveryFormKeepsToItsWidth) {
    std::vector<LineRecord> lines = sampleRun();
    // The run of 120 a's has no blank to break at and gets one extra b in its middle, so narrow
    // widths must cut inside a word.
    lines.push_back(lineOf(std::string(120, 'a') + " " + std::string(100, 'b'),
                           std::string(60, 'a') + "ab" + std::string(59, 'a') + " " + std::string(100, 'b')));
    lines.push_back(lineOf("caf\x82 \t!", "cafe  !"));
    const RunReview review = reviewRun(lines);
    for (int width : {10, 24, 25, 40, 59, 80, 132}) {
        // Bit 0 of form turns color on and bit 1 turns UTF-8 on, so 0 to 3 cover the four
        // combinations.
        for (int form = 0; form < 4; ++form) {
            const ReportStyle style{width, (form & 1) != 0, (form & 2) != 0};
            SCOPED_TRACE(testing::Message() << "width " << width << " color " << style.color << " utf8 " << style.utf8);
            const std::string text = reviewText(review, "Review of run 12: a heading too long for a narrow one", style);
            for (const std::string& line : linesOf(text))
                EXPECT_LE(textColumns(line), std::max(width, narrowestReview)) << line;
            // Color codes are taken out first because their escape byte lies below 0x20 and would
            // fail the range check.
            if (!style.utf8) {
                for (char c : withoutColor(text)) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
            }
            EXPECT_EQ(text.find('\x1b') != std::string::npos, style.color);
        }
    }
}

// A long line wraps in pieces that keep the asked row, the typed row and the
// marks together, ending after a blank where one falls in the piece's second
// half, and never between two swapped keys.
TEST(ReviewText, LongLinesWrapInAlignedPieces) {
    // Gives back the rows between the line's heading and the next blank row. If the heading isn't
    // found the result is empty, so the comparison fails instead of reading past the end.
    const auto block = [](const std::string& asked, std::string_view typed, int width) {
        const auto lines = linesOf(
            reviewText(reviewRun({lineOf(asked, typed)}), "R", ReportStyle{width, false, false}));
        auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.starts_with("Line 1"); });
        if (first == lines.end()) return std::vector<std::string>{};
        ++first;
        return std::vector<std::string>(first, std::find(first, lines.end(), ""));
    };
    // The row labels take 8 columns, which leaves 26. "the quick brown fox jumps " is just 26 with
    // its blank, so the piece ends there. The second piece has no slip and so no row of marks.
    EXPECT_EQ(block("the quick brown fox jumps over the lazy dog", "the quick brown fox jumsp over the lazy dog", 34),
              (std::vector<std::string>{
                  "  asked the quick brown fox jumps",
                  "  typed the quick brown fox jumsp",
                  "                               <>",
                  "  asked over the lazy dog",
                  "  typed over the lazy dog",
              }));
    // 16 columns are left and there is no blank to end at. A cut after 16 characters would part
    // the swapped p and q, at places 15 and 16 counted from 0, so the first piece stops at 15 and
    // both go to the next.
    EXPECT_EQ(block("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", "abcdefghijklmnoqprstuvwxyzABCDEFGHIJKLMN", 24),
              (std::vector<std::string>{
                  "  asked abcdefghijklmno",
                  "  typed abcdefghijklmno",
                  "  asked pqrstuvwxyzABCDE",
                  "  typed qprstuvwxyzABCDE",
                  "        <>",
                  "  asked FGHIJKLMN",
                  "  typed FGHIJKLMN",
              }));
}

// A pair is timed only between two right keys typed one after the other,
// with no pause between them.
TEST(ReviewText, SlowestPairsLeavePausesAndSlipsOut) {
    LineRecord paused = lineOf("as as as", "as as as", 100, {4});
    // The later keys all move by the same 5000 ms, so only the step into the second s grows, to
    // 5100 ms. Counted, it would lift the mean for a and s to about 1767 ms.
    for (std::size_t i = 4; i < paused.typed.size(); ++i) paused.typed[i].atMs += 5000;  // the second s
    LineRecord slipped = lineOf("df df df", "df dxf df", 100);
    // The step from x to f becomes 2100 ms. The d before x and the f after it are both right but
    // not neighbors, so this pair isn't timed and two remain.
    for (std::size_t i = 5; i < slipped.typed.size(); ++i) slipped.typed[i].atMs += 2000;  // the f after x
    const RunReview review = reviewRun({paused, slipped});
    const auto pairTimed = [&](std::string_view keys) {
        for (const KeyPairTime& pair : review.slowestPairs)
            if (pair.first == keys[0] && pair.second == keys[1]) return std::pair{pair.meanMs, pair.count};
        return std::pair<std::int64_t, std::int64_t>{-1, -1};
    };
    EXPECT_EQ(pairTimed("as"), (std::pair<std::int64_t, std::int64_t>{100, 2}));
    EXPECT_EQ(pairTimed("df"), (std::pair<std::int64_t, std::int64_t>{100, 2}));

    // Pairs timed once stand back while any pair came twice.
    LineRecord slow = lineOf("as qz as", "as qz as", 100);
    // q to z now takes 3100 ms but comes once, while a to s comes twice at 100 ms and so leads the
    // list.
    for (std::size_t i = 4; i < slow.typed.size(); ++i) slow.typed[i].atMs += 3000;  // the z
    EXPECT_EQ(reviewRun({slow}).slowestPairs.front().meanMs, 100);
    EXPECT_EQ(reviewRun({lineOf("qz", "qz", 100)}).slowestPairs.size(), 1u);
}

TEST(ReviewText, SlipSentence) {
    // The drill's count is added only when it differs from the slips. Names go in while the
    // sentence keeps to its columns, and "..." stands for those left out. In NoneFits the first
    // name, "typed space for k 3 times", is already too long, and the shorter extra z isn't named
    // in its place. Its 10 errors are 3 for the spaces and 7 for the shifted abcdef.
    struct Case {
        const char* name;
        std::vector<LineRecord> lines;
        std::string expected;
    } cases[] = {
        {"OneExtraKey",
         {lineOf(issueLine, issueTyped)},
         "1 slip: an extra j (the drill counted 13 errors). See: keylark --review"},
        {"NoSlips", {lineOf("fff jjj", "fff jjj"), lineOf("fff jjj", "fff")}, "No slips. See: keylark --review"},
        {"SameCountAsTheDrill",
         {lineOf("the cat", "thr cat"), lineOf("the cat", "thr cat")},
         "2 slips: typed r for e 2 times. See: keylark --review"},
        {"TwoKinds",
         {lineOf("abc", "abx"), lineOf("abc", "abcc")},
         "2 slips: typed x for c, an extra c. See: keylark --review"},
        {"SomeNamed",
         {lineOf("the cat sat", "hte cst sat"), lineOf("abc", "ac"), lineOf("abc", "abcc")},
         "4 slips: t and h swapped... (the drill counted 5 errors). See: keylark --review"},
        {"NoneFits",
         {lineOf("ak", "a "), lineOf("ak", "a "), lineOf("ak", "a "), lineOf("abcdef", "zabcdef")},
         "4 slips (the drill counted 10 errors). See: keylark --review"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sentence = slipSentence(reviewRun(c.lines));
        EXPECT_LE(textColumns(sentence), slipSentenceColumns) << sentence;
        EXPECT_EQ(sentence, c.expected);
    }
}

TEST(ReviewText, SlipGroupNames) {
    // A group is its kind, the asked character, the typed one and a count. The character a kind
    // doesn't have is 0: no asked one for an extra key, no typed one for a missed key.
    struct Case {
        SlipGroup group;
        const char* expected;
    } cases[] = {
        {{SlipKind::Substitution, 't', 'r', 1}, "typed r for t"},
        {{SlipKind::Substitution, 'k', ' ', 3}, "typed space for k 3 times"},
        {{SlipKind::Extra, 0, 'j', 1}, "an extra j"},
        {{SlipKind::Extra, 0, ' ', 2}, "extra space 2 times"},
        {{SlipKind::Missed, ' ', 0, 1}, "a missed space"},
        {{SlipKind::Missed, 'e', 0, 4}, "missed e 4 times"},
        {{SlipKind::Swap, 't', 'h', 1}, "t and h swapped"},
    };
    for (const Case& c : cases) EXPECT_EQ(slipGroupText(c.group), c.expected);
}

TEST(ReviewText, Json) {
    // The second line stops after one key, and its untyped b and c count for no key, so b is asked
    // once and c isn't listed. In the first, x stands between the right keys a and b, so there is
    // no pair to time. The extra x has the asked index 1, that of the b it came before.
    const std::string json = reviewJson(reviewRun({lineOf("ab", "axb", 100, {2}), lineOf("abc", "a")}));
    EXPECT_EQ(json,
              "{\"lines\":[\n"
              "{\"asked\":\"ab\",\"typed\":\"axb\",\"ended_early\":false,\"untyped_from\":2,\"drill_errors\":2,"
              "\"times_ms\":[100,200,300],\"paused_before\":[2],\"columns\":[{\"kind\":\"right\",\"asked\":0,"
              "\"typed\":0},{\"kind\":\"extra\",\"typed\":1},{\"kind\":\"right\",\"asked\":1,\"typed\":2}],"
              "\"slips\":[{\"kind\":\"extra\",\"asked_index\":1,\"typed_index\":1,\"typed\":\"x\"}]},\n"
              "{\"asked\":\"abc\",\"typed\":\"a\",\"ended_early\":true,\"untyped_from\":1,\"drill_errors\":0,"
              "\"times_ms\":[200],\"paused_before\":[],\"columns\":[{\"kind\":\"right\",\"asked\":0,\"typed\":0},"
              "{\"kind\":\"untyped\",\"asked\":1},{\"kind\":\"untyped\",\"asked\":2}],\"slips\":[]}],\n"
              "\"keystrokes\":4,\"drill_errors\":2,\"lines_ended_early\":1,\"slips\":{\"substitutions\":0,"
              "\"extra_keys\":1,\"missed_keys\":0,\"swaps\":0,\"total\":1},\n"
              "\"keys\":[{\"key\":\"a\",\"asked\":2,\"slipped\":0},{\"key\":\"b\",\"asked\":1,\"slipped\":0}],\n"
              "\"confusions\":[],\n"
              "\"slowest_pairs\":[]}\n");
}

}  // namespace
}  // namespace keylark
