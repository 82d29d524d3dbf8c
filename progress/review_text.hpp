// The review of one run (keylark --review): every line as asked and as typed,
// one under the other and aligned, the slips marked under them; then the
// slips by kind, the keys slipped most and the slowest key pairs. As text
// for the terminal, as JSON for scripts, and as the one sentence the drill
// leaves below its final screen. Pure: the run's line records come in, text
// goes out.
//
// The marks under a line, one a kind, each its own shape so that none rests
// on color alone (in color each kind has its color too):
//     ^   a wrong key (a substitution), under the key typed
//     +   an extra key; the asked row has a gap there
//     -   a missed key; the typed row has a gap there
//     <>  two neighbours typed the other way round
// A gap is shown as "·" in UTF-8 and a blank in ASCII, a space that is part
// of a slip as "␣" in UTF-8. The untyped rest of a line that ended early
// stands in the asked row alone (dimmed, in color) and the line's heading
// says how much of it was not typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "progress/line_record.hpp"
#include "progress/report_text.hpp"
#include "progress/slip_alignment.hpp"

namespace keylark {

// One line with its alignment and the errors the drill counted in it.
struct ReviewedLine {
    LineRecord line;
    LineAlignment alignment;
    std::int64_t drillErrors = 0;
};

// A key by how often it slipped (aligned counts).
struct SlippedKey {
    char character = ' ';
    std::int64_t asked = 0;
    std::int64_t slipped = 0;
};

// Two characters of the line typed one after the other, both right, with
// the mean time between them. Pairs with a pause between them are left out.
struct KeyPairTime {
    char first = ' ';
    char second = ' ';
    std::int64_t meanMs = 0;  // rounded to the nearest millisecond
    std::int64_t count = 0;
};

// Slips of one kind and the same characters, with how often they came:
// "an extra j", "typed r for t 3 times". For a swap, asked and typed are
// the line's two characters in their order.
struct SlipGroup {
    SlipKind kind = SlipKind::Substitution;
    char asked = 0;
    char typed = 0;
    std::int64_t count = 0;
};

// How many keys and pairs the review lists.
inline constexpr int reviewedKeys = 8;
inline constexpr int reviewedPairs = 6;
// A pair is timed from this many times up, unless no pair came that often.
inline constexpr std::int64_t timedPairMinimum = 2;

struct RunReview {
    std::vector<ReviewedLine> lines;
    AlignedCounts counts;  // of every line together
    std::vector<SlipGroup> groups;  // most frequent first, then as they first came
    std::vector<SlippedKey> slippedMost;  // most slips first, then the higher rate, then by code
    std::vector<KeyPairTime> slowestPairs;  // slowest first, then the more frequent, then by codes
};

RunReview reviewRun(const std::vector<LineRecord>& lines);

// The review as text, every line ended by '\n' and at most
// max(style.width, narrowestReview) columns wide. heading names the run
// ("Review of run 42: #3 home-row-s-l, 2024-12-24 09:05"); it is cut to fit.
inline constexpr int narrowestReview = 24;
std::string reviewText(const RunReview& review, std::string_view heading, const ReportStyle& style);

// The review as one JSON object, ended by '\n': the lines, each with what
// was asked and typed, its key times, pauses, columns and slips, and the
// run's slip counts, per-key counts, confusions and slowest pairs.
std::string reviewJson(const RunReview& review);

// What a slip group is called: "an extra j", "a missed space", "typed r for
// t", "t and h swapped"; "extra j 3 times" when it came more than once.
std::string slipGroupText(const SlipGroup& group);

// The sentence for the rows below the final screen, ASCII and at most 79
// columns (one short of the screen, as every line there): "1 slip: an extra j (the drill counted 13 errors). See:
// keylark
// --review", "2 slips: typed r for e 2 times. See: keylark --review" (the
// drill's count only where it differs from the slips), "No slips. See:
// keylark --review". The most frequent slips are named as far as they fit,
// "..." after them when some are left out, none when not even one fits.
inline constexpr int slipSentenceColumns = 79;
std::string slipSentence(const RunReview& review);

}  // namespace keylark
