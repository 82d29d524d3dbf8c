// What the learner really got wrong in a line: the typed keys aligned with
// the asked line by an optimal edit alignment with swaps of neighbours, and
// the slips it finds; and the per-key counts and confusions made from them.
//
// The drill judges every key against the character at its own place, so one
// extra key early in a line makes every key after it wrong. The alignment
// instead finds the fewest slips that turn the asked line into what was
// typed, each costing 1:
//   - a substitution: typed x where the line asked for y;
//   - an extra key: a key the line did not ask for (every key typed past the
//     end of the line is one);
//   - a missed key: a character of the line that no key answered;
//   - a swap: two neighbours of the line typed the other way round ("ht" for
//     "th").
// A line that ended early (Enter came before it was typed through) is
// aligned with the part of it the keys reach; the rest was not typed, and is
// neither slips nor counted.
//
// Ties between alignments of the same cost are broken the same way every
// time, so that a slip is told where a learner would place it:
//   1. Of a line that ended early, the keys reach as far into the line as
//      they can: "abd" for "abcd" is a missed c, not an untyped "cd".
//   2. Going back from the end of the line, each step takes the first of
//      these that keeps the cost optimal: a substitution, a swap, an extra
//      key, a missed key, a right key. So a slip lands as late as it can:
//      "jjjj" for "jjj" makes the fourth j the extra one, and a line typed
//      twice over is the line and then its copy as extra keys.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "progress/line_record.hpp"
#include "progress/progress_report.hpp"

namespace keylark {

enum class SlipKind { Substitution, Extra, Missed, Swap };

// One column of the alignment: an asked character with the key that answered
// it, an extra key with no character, or a character with no key. Indexes
// are into the asked line and the typed keys, -1 for none.
enum class PairKind { Right, Substitution, Extra, Missed, Swap, Untyped };
struct AlignedPair {
    PairKind kind = PairKind::Right;
    int asked = -1;  // Extra: none
    int typed = -1;  // Missed and Untyped: none
    friend bool operator==(const AlignedPair&, const AlignedPair&) = default;
};

// One slip. A swap is one slip over two columns: asked and typed name the
// first of each pair ("th" asked, "ht" typed: askedCharacter 't',
// typedCharacter 'h').
struct Slip {
    SlipKind kind = SlipKind::Substitution;
    // The asked character's index; for an extra key, the index of the
    // character it came before (the line's length past its end).
    int asked = 0;
    // The key's index; for a missed key, the index of the key after the gap
    // (the number of keys at the end).
    int typed = 0;
    char askedCharacter = 0;  // 0 for an extra key
    char typedCharacter = 0;  // 0 for a missed key
    friend bool operator==(const Slip&, const Slip&) = default;
};

struct LineAlignment {
    // The columns in order along the line; a swap takes two (the first asked
    // character over the first key, then the second over the second); the
    // untyped rest of a line that ended early comes last.
    std::vector<AlignedPair> pairs;
    std::vector<Slip> slips;  // in order along the line
    bool endedEarly = false;
    // Where the untyped rest of the line begins: the line's length when the
    // keys reached its end.
    int untypedFrom = 0;
};

// Only this many keys and asked characters are aligned, which bounds the
// work and memory of a line whatever it holds (a line is at most 80
// characters on the screen and 255 in a lesson file): keys beyond are extra
// keys, characters beyond are missed or, in a line that ended early, untyped.
inline constexpr int alignedLimit = 512;

LineAlignment alignKeys(std::string_view asked, std::string_view typed, bool endedEarly);
LineAlignment alignLine(const LineRecord& line);

// The errors the drill counts for these keys, as its panel does: every key
// that is not the character at its own place in the line, and every key
// past the line's end.
std::int64_t drillErrors(std::string_view asked, std::string_view typed);

// Slips of a line or a run, by kind: SlipCounts (progress/run_record.hpp,
// where the run's record keeps them).

// What the aligned lines of a run (or of many) come to, in the shapes the
// run record and the report use for their counts:
//   - keys: for each asked character the keys reached, asked counts it once;
//     missed counts it once when it was slipped: typed as another key,
//     missed, or one of a swapped pair. Extra keys count for no character
//     (they are a key too many, not a key got wrong), and the untyped rest
//     of a line for none either.
//   - confusions: (asked, typed) for every substitution, with how often.
struct AlignedCounts {
    KeyCounts keys{};
    std::map<std::pair<char, char>, std::int64_t> confusions;
    SlipCounts slips;
    std::int64_t lines = 0;
    std::int64_t linesEndedEarly = 0;  // lines left with an untyped rest
    std::int64_t keystrokes = 0;  // every key typed, extra keys included
    std::int64_t drillErrors = 0;  // as the drill counted them (drillErrors)
};

SlipCounts slipCounts(const LineAlignment& alignment);
// Adds one line and its alignment (alignLine of it) to the counts.
void addAlignedLine(AlignedCounts& counts, const LineRecord& line, const LineAlignment& alignment);
AlignedCounts alignedCounts(const std::vector<LineRecord>& lines);
// The confusions as the report lists them, most frequent first (then by the
// asked and the typed character).
std::vector<Confusion> confusionList(const std::map<std::pair<char, char>, std::int64_t>& confusions);

}  // namespace keylark
