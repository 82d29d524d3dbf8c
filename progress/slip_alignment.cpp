#include "progress/slip_alignment.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace keylark {
namespace {

// Costs are at most twice alignedLimit, so they fit 16 bits; a cell outside
// the band or the grid reads as unreached.
using Cost = std::int16_t;
constexpr int unreached = 30000;

// The costs of aligning every prefix of the keys with every prefix of the
// line, kept only within a band around the diagonal. A cell d places off the
// diagonal costs at least d to reach (each step off it is an extra or a
// missed key), and, for a line typed through, at least |d - (keys - length)|
// more to reach the end. So an alignment that costs no more than the
// cheapest path that leaves the band (bandLimit) runs inside it, and so does
// every rival of the same cost and every cell they pass through: within the
// band they hold their true costs, and the ties fall as they would over the
// whole grid. The band is widened until that holds; a line typed nearly
// right is aligned over a narrow band whatever its length.
//
// Row i keeps the cells from j = i - band - 1 to i + band + 1, the outer two
// always unreached, so that every neighbour of a cell is at a fixed distance
// in the array: (i-1, j-1) one row back, (i-1, j) one row back and one on,
// (i, j-1) one back, (i-2, j-2) two rows back; two rows of unreached cells
// stand before the first. The inner loop then has no branch that depends on
// the text, which keeps it at a few cycles a cell.
struct CostGrid {
    std::string_view asked;
    std::string_view typed;
    int band = 0;
    int stride = 0;
    std::vector<Cost> costs{};
    // The line's character codes after one that matches no key, so that
    // askedCodes[j] is asked[j - 1] and askedCodes[j - 1] is asked[j - 2].
    std::vector<int> askedCodes{};

    int rows() const { return static_cast<int>(typed.size()) + 1; }
    int columns() const { return static_cast<int>(asked.size()) + 1; }
    bool covers() const { return band >= std::max(rows(), columns()); }

    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i + 2) * static_cast<std::size_t>(stride) +
            static_cast<std::size_t>(j - i + band + 1);
    }

    // Keys 0..i-1 aligned with characters 0..j-1.
    int at(int i, int j) const {
        if (i < 0 || j < 0 || j >= columns() || std::abs(i - j) > band) return unreached;
        return costs[index(i, j)];
    }

    bool swapped(int i, int j) const {
        return i >= 2 && j >= 2 && typed[i - 1] == asked[j - 2] && typed[i - 2] == asked[j - 1] &&
            typed[i - 1] != typed[i - 2];
    }

    void fill(int withBand) {
        band = withBand;
        stride = 2 * band + 3;
        costs.assign(static_cast<std::size_t>(rows() + 2) * static_cast<std::size_t>(stride), unreached);
        askedCodes.assign(1, -1);
        for (char c : asked) askedCodes.push_back(static_cast<unsigned char>(c));
        const std::ptrdiff_t up = stride;
        for (int j = 0; j <= std::min(columns() - 1, band); ++j) costs[index(0, j)] = static_cast<Cost>(j);
        for (int i = 1; i < rows(); ++i) {
            int first = std::max(0, i - band);
            const int last = std::min(columns() - 1, i + band);
            if (first == 0) {
                costs[index(i, 0)] = static_cast<Cost>(i);
                first = 1;
            }
            Cost* row = costs.data() + index(i, first);
            const std::ptrdiff_t count = last - first + 1;
            const int* codes = askedCodes.data() + first;
            // The key and the one before it; no character matches -2.
            const int key = static_cast<unsigned char>(typed[i - 1]);
            const int keyBefore = i > 1 ? static_cast<unsigned char>(typed[i - 2]) : -2;
            // First every way into a cell from the rows before it, which no
            // cell of this row waits on (so the loop runs several cells at
            // once); then the missed keys, cell by cell along the row. Every
            // cell of the band can be reached inside it, so no cost grows
            // from the unreached ones around it.
            for (std::ptrdiff_t c = 0; c < count; ++c) {
                const Cost* cell = row + c;
                int best = cell[-up] + (key == codes[c] ? 0 : 1);
                best = std::min(best, cell[-up + 1] + 1);
                const bool swap = (key == codes[c - 1]) & (keyBefore == codes[c]) & (key != keyBefore);
                best = std::min(best, cell[-2 * up] + 1 + (swap ? 0 : unreached));
                row[c] = static_cast<Cost>(best);
            }
            for (std::ptrdiff_t c = 0; c < count; ++c)
                row[c] = static_cast<Cost>(std::min<int>(row[c], row[c - 1] + 1));
        }
    }

    // The cost below which no path leaves the band.
    int bandLimit(bool endedEarly) const {
        if (endedEarly) return band + 1;
        return 2 * band + 2 - std::abs(rows() - columns());
    }
};

// Where the alignment ends in the line: its end, or, for a line that ended
// early, the furthest place the keys reach at the lowest cost.
int endColumn(const CostGrid& grid, bool endedEarly) {
    const int lastRow = grid.rows() - 1;
    if (!endedEarly) return grid.columns() - 1;
    int end = 0;
    for (int j = 1; j < grid.columns(); ++j)
        if (grid.at(lastRow, j) <= grid.at(lastRow, end)) end = j;
    return end;
}

// The columns from the end back to the start, in the order of preference
// that breaks ties, then turned round.
std::vector<AlignedPair> tracedPairs(const CostGrid& grid, int end) {
    std::vector<AlignedPair> pairs;
    int i = grid.rows() - 1;
    int j = end;
    while (i > 0 || j > 0) {
        const std::int32_t cost = grid.at(i, j);
        const bool right = i > 0 && j > 0 && grid.typed[i - 1] == grid.asked[j - 1];
        if (i > 0 && j > 0 && !right && grid.at(i - 1, j - 1) + 1 == cost) {
            pairs.push_back({PairKind::Substitution, j - 1, i - 1});
            --i, --j;
        } else if (grid.swapped(i, j) && grid.at(i - 2, j - 2) + 1 == cost) {
            pairs.push_back({PairKind::Swap, j - 1, i - 1});
            pairs.push_back({PairKind::Swap, j - 2, i - 2});
            i -= 2, j -= 2;
        } else if (i > 0 && grid.at(i - 1, j) + 1 == cost) {
            pairs.push_back({PairKind::Extra, -1, i - 1});
            --i;
        } else if (j > 0 && grid.at(i, j - 1) + 1 == cost) {
            pairs.push_back({PairKind::Missed, j - 1, -1});
            --j;
        } else {
            pairs.push_back({PairKind::Right, j - 1, i - 1});
            --i, --j;
        }
    }
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// The slips the columns hold, each with the places it stands between.
std::vector<Slip> slipsOf(const std::vector<AlignedPair>& pairs, std::string_view asked, std::string_view typed) {
    std::vector<Slip> slips;
    int nextAsked = 0;
    int nextTyped = 0;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const AlignedPair& pair = pairs[p];
        const char askedCharacter = pair.asked >= 0 ? asked[static_cast<std::size_t>(pair.asked)] : '\0';
        const char typedCharacter = pair.typed >= 0 ? typed[static_cast<std::size_t>(pair.typed)] : '\0';
        switch (pair.kind) {
        case PairKind::Substitution:
            slips.push_back({SlipKind::Substitution, pair.asked, pair.typed, askedCharacter, typedCharacter});
            break;
        case PairKind::Extra: slips.push_back({SlipKind::Extra, nextAsked, pair.typed, 0, typedCharacter}); break;
        case PairKind::Missed: slips.push_back({SlipKind::Missed, pair.asked, nextTyped, askedCharacter, 0}); break;
        case PairKind::Swap:
            // The first column of the two stands for the slip; the second is
            // passed over.
            slips.push_back({SlipKind::Swap, pair.asked, pair.typed, askedCharacter, typedCharacter});
            ++p;
            nextAsked = pair.asked + 2;
            nextTyped = pair.typed + 2;
            continue;
        case PairKind::Right:
        case PairKind::Untyped: break;
        }
        if (pair.asked >= 0) nextAsked = pair.asked + 1;
        if (pair.typed >= 0) nextTyped = pair.typed + 1;
    }
    return slips;
}

}  // namespace

LineAlignment alignKeys(std::string_view asked, std::string_view typed, bool endedEarly) {
    const std::string_view alignedAsked = asked.substr(0, std::min<std::size_t>(asked.size(), alignedLimit));
    const std::string_view alignedTyped = typed.substr(0, std::min<std::size_t>(typed.size(), alignedLimit));
    CostGrid grid{alignedAsked, alignedTyped};
    const int lengthGap = std::abs(grid.rows() - grid.columns());
    int band = endedEarly ? 8 : std::max(8, lengthGap);
    int end = 0;
    for (;;) {
        grid.fill(band);
        end = endColumn(grid, endedEarly);
        const int cost = grid.at(grid.rows() - 1, end);
        if (grid.covers() || cost < grid.bandLimit(endedEarly)) break;
        // The cost found bounds the true one, so a band whose limit is above
        // it is wide enough.
        band = endedEarly ? cost : (cost + lengthGap + 1) / 2;
        band = std::min(band, std::max(grid.rows(), grid.columns()));
    }

    LineAlignment alignment;
    alignment.endedEarly = endedEarly;
    alignment.pairs = tracedPairs(grid, end);
    // Beyond the aligned characters and keys: the rest of a line that was
    // typed through is missed, and the keys beyond are extra; the untyped
    // rest of a line that ended early comes last.
    const int askedLength = static_cast<int>(asked.size());
    if (!endedEarly)
        for (int j = static_cast<int>(alignedAsked.size()); j < askedLength; ++j)
            alignment.pairs.push_back({PairKind::Missed, j, -1});
    for (int i = static_cast<int>(alignedTyped.size()); i < static_cast<int>(typed.size()); ++i)
        alignment.pairs.push_back({PairKind::Extra, -1, i});
    if (endedEarly)
        for (int j = end; j < askedLength; ++j) alignment.pairs.push_back({PairKind::Untyped, j, -1});
    alignment.untypedFrom = endedEarly ? end : askedLength;
    alignment.slips = slipsOf(alignment.pairs, asked, typed);
    return alignment;
}

LineAlignment alignLine(const LineRecord& line) { return alignKeys(line.asked, typedText(line), line.endedEarly); }

std::int64_t drillErrors(std::string_view asked, std::string_view typed) {
    std::int64_t errors = 0;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (i >= asked.size() || typed[i] != asked[i]) ++errors;
    return errors;
}

SlipCounts slipCounts(const LineAlignment& alignment) {
    SlipCounts counts;
    for (const Slip& slip : alignment.slips) {
        switch (slip.kind) {
        case SlipKind::Substitution: ++counts.substitutions; break;
        case SlipKind::Extra: ++counts.extraKeys; break;
        case SlipKind::Missed: ++counts.missedKeys; break;
        case SlipKind::Swap: ++counts.swaps; break;
        }
    }
    return counts;
}

void addAlignedLine(AlignedCounts& counts, const LineRecord& line, const LineAlignment& alignment) {
    const auto count = [&](char character) -> KeyCount* {
        const int code = static_cast<unsigned char>(character);
        return isKeyCode(code) ? &counts.keys[static_cast<std::size_t>(code - firstKeyCode)] : nullptr;
    };
    for (const AlignedPair& pair : alignment.pairs) {
        if (pair.asked < 0 || pair.kind == PairKind::Untyped) continue;
        KeyCount* key = count(line.asked[static_cast<std::size_t>(pair.asked)]);
        if (!key) continue;
        ++key->asked;
        if (pair.kind != PairKind::Right) ++key->missed;
    }
    for (const Slip& slip : alignment.slips)
        if (slip.kind == SlipKind::Substitution) ++counts.confusions[{slip.askedCharacter, slip.typedCharacter}];
    const SlipCounts slips = slipCounts(alignment);
    counts.slips.substitutions += slips.substitutions;
    counts.slips.extraKeys += slips.extraKeys;
    counts.slips.missedKeys += slips.missedKeys;
    counts.slips.swaps += slips.swaps;
    ++counts.lines;
    if (alignment.untypedFrom < static_cast<int>(line.asked.size())) ++counts.linesEndedEarly;
    counts.keystrokes += static_cast<std::int64_t>(line.typed.size());
    counts.drillErrors += drillErrors(line.asked, typedText(line));
}

AlignedCounts alignedCounts(const std::vector<LineRecord>& lines) {
    AlignedCounts counts;
    for (const LineRecord& line : lines) addAlignedLine(counts, line, alignLine(line));
    return counts;
}

std::vector<Confusion> confusionList(const std::map<std::pair<char, char>, std::int64_t>& confusions) {
    std::vector<Confusion> list;
    list.reserve(confusions.size());
    for (const auto& [pair, count] : confusions) list.push_back({pair.first, pair.second, count});
    std::stable_sort(list.begin(), list.end(),
                     [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
    return list;
}

}  // namespace keylark
