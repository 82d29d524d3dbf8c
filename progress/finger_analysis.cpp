/*
 * Sums key misses by finger and hand, sorts key mix-ups by how far apart the fingers are, and
 * writes both as report lines. fingerAnalysis takes the counts and the confusions, uses
 * confusionReach to keep the mix-ups within one finger or between neighbours, and leaves each list
 * with the most frequent first. fingerLines then prints the result and relies on that order when
 * it cuts the lists short. Keys are identified by their index in the layout's key list, which also
 * fixes the order of a pair.
 */
#include "progress/finger_analysis.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "progress/report_keyboard.hpp"

namespace keylark {
namespace {

// The key of a character and its place in the board order, or -1.
int keyIndex(const KeyboardLayout& layout, char character) {
    const LayoutKey* key = findKey(layout, character);
    // The subtraction gives an index because findKey's result points into layout.keys.
    return key ? static_cast<int>(key - layout.keys.data()) : -1;
}

Finger fingerOf(const LayoutKey& key) { return standardFinger(key.row, key.column); }

// Thumbs belong to neither hand here, so a pair with a thumb is never on one hand.
bool onOneHand(Finger a, Finger b) { return a != Finger::Thumb && b != Finger::Thumb && handOf(a) == handOf(b); }

// Relies on the fingers of a hand having consecutive Finger values. The test for one hand comes
// first, so fingers of different hands never count as neighbours, however close their values are.
bool neighbours(Finger a, Finger b) {
    return onOneHand(a, b) && std::abs(static_cast<int>(a) - static_cast<int>(b)) == 1;
}

// A key without an unshifted character is labelled with its shifted one.
char keyLabel(const LayoutKey& key) { return key.unshifted ? key.unshifted : key.shifted; }

// A finger's name without its hand: "index" of "left index".
std::string_view fingerAlone(Finger finger) {
    std::string_view name = fingerName(finger);
    const std::size_t blank = name.find(' ');
    // A name without a blank is returned whole.
    return blank == std::string_view::npos ? name : name.substr(blank + 1);
}

std::string rateText(const FingerCount& count) {
    // A finger that was never asked for has no rate, and this also avoids dividing by zero.
    if (count.asked == 0) return "-";
    // Six columns as the accuracy has, whatever a damaged history's counts
    // make of the share.
    return decimalText(100.0 * static_cast<double>(count.slipped) / static_cast<double>(count.asked), 2, 6) + " %";
}

std::vector<KeyConfusion> mostFrequent(std::vector<KeyConfusion> confusions) {
    // The sort is stable, so pairs with equal counts stay in the order of their places on the
    // board.
    std::stable_sort(confusions.begin(), confusions.end(),
                     [](const KeyConfusion& a, const KeyConfusion& b) { return a.count > b.count; });
    return confusions;
}

}  // namespace

ConfusionReach confusionReach(const KeyboardLayout& layout, char expected, char typed) {
    const int asked = keyIndex(layout, expected);
    const int hit = keyIndex(layout, typed);
    // Must come before the lookups below, which would turn -1 into a huge index.
    if (asked < 0 || hit < 0) return ConfusionReach::OffTheLayout;
    if (asked == hit) return ConfusionReach::SameKey;
    const Finger a = fingerOf(layout.keys[static_cast<std::size_t>(asked)]);
    const Finger b = fingerOf(layout.keys[static_cast<std::size_t>(hit)]);
    // The tests run from the closest reach to the widest, as fingers that are equal or neighbours
    // are on one hand too. A thumb and another finger end as OtherHand.
    if (a == b) return ConfusionReach::SameFinger;
    if (neighbours(a, b)) return ConfusionReach::NeighbourFinger;
    return onOneHand(a, b) ? ConfusionReach::SameHand : ConfusionReach::OtherHand;
}

namespace {

// Counts added up, held at the ends of 64 bits: a damaged history's counts
// may be as large as any.
void addCount(std::int64_t& total, std::int64_t count) {
    // An overflow needs both numbers to have the same sign, so the sign of count tells which end
    // was passed.
    if (__builtin_add_overflow(total, count, &total))
        total = count > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

FingerAnalysis fingerAnalysis(const KeyboardLayout& layout, const KeyCounts& keys,
                              const std::vector<Confusion>& confusions) {
    FingerAnalysis analysis;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Entry i of keys counts the character with code firstKeyCode + i. Characters on the same
        // key, such as a letter and its capital, add to the same finger.
        const LayoutKey* key = findKey(layout, static_cast<char>(firstKeyCode + static_cast<int>(i)));
        if (!key) continue;
        const Finger finger = fingerOf(*key);
        FingerCount& count = analysis.fingers[static_cast<std::size_t>(finger)];
        addCount(count.asked, keys[i].asked);
        addCount(count.slipped, keys[i].missed);
        // Thumb keys are counted under their finger but in neither hand's total.
        if (finger == Finger::Thumb) continue;
        FingerCount& hand = handOf(finger) == Hand::Left ? analysis.leftHand : analysis.rightHand;
        addCount(hand.asked, keys[i].asked);
        addCount(hand.slipped, keys[i].missed);
    }
    // Both ways of a pair of keys together, by their places on the board.
    std::map<std::pair<int, int>, std::int64_t> pairs;
    for (const Confusion& confusion : confusions) {
        const ConfusionReach reach = confusionReach(layout, confusion.expected, confusion.typed);
        // Hitting the same key with the wrong shift is left out here as well, along with far
        // reaches and characters off the layout.
        if (reach != ConfusionReach::SameFinger && reach != ConfusionReach::NeighbourFinger) continue;
        const int a = keyIndex(layout, confusion.expected);
        const int b = keyIndex(layout, confusion.typed);
        // Ordering the two places joins both directions: 5 slips from place 12 to 13 and 3 from 13
        // to 12 make 8 under {12, 13}. A new entry starts at zero.
        addCount(pairs[{std::min(a, b), std::max(a, b)}], confusion.count);
    }
    for (const auto& [places, count] : pairs) {
        const LayoutKey& first = layout.keys[static_cast<std::size_t>(places.first)];
        const LayoutKey& second = layout.keys[static_cast<std::size_t>(places.second)];
        // Pairs of other reaches were dropped above, so two different fingers here are neighbours.
        const KeyConfusion confusion{keyLabel(first), keyLabel(second), fingerOf(first), fingerOf(second), count};
        (confusion.firstFinger == confusion.secondFinger ? analysis.sameFinger : analysis.neighbourFingers)
            .push_back(confusion);
    }
    analysis.sameFinger = mostFrequent(std::move(analysis.sameFinger));
    analysis.neighbourFingers = mostFrequent(std::move(analysis.neighbourFingers));
    return analysis;
}

std::string keyConfusionText(const KeyConfusion& confusion, const ReportStyle& style) {
    std::string fingers(fingerName(confusion.firstFinger));
    if (confusion.secondFinger != confusion.firstFinger) {
        // The fingers are named in the order of Finger's values, while the keys keep their board
        // order. The hand is written once, taken from the first finger, which holds because
        // neighbours share a hand.
        const Finger left = std::min(confusion.firstFinger, confusion.secondFinger);
        const Finger right = std::max(confusion.firstFinger, confusion.secondFinger);
        fingers = std::string(handOf(left) == Hand::Left ? "left " : "right ") + std::string(fingerAlone(left)) + "-" +
            std::string(fingerAlone(right));
    }
    return fingers + ": " + printableName(characterName(confusion.first), style) + (style.utf8 ? "↔" : "<->") +
        printableName(characterName(confusion.second), style) + " " + std::to_string(confusion.count);
}

std::vector<std::string> fingerLines(const FingerAnalysis& analysis, std::string_view runs, const ReportStyle& style,
                                     int columns) {
    std::vector<std::string> lines{painted("Miss rate by finger, " + std::string(runs), "1", style)};
    // Each finger of the left hand beside its fellow of the right, from the
    // pinkies in; then the hands, and the thumbs.
    const auto entry = [](std::string_view name, const FingerCount& count) {
        // The rate's six columns and " %" fill the eight given here, so the second entry on each
        // line starts at the same column.
        return padRight(name, 13) + padLeft(rateText(count), 8);
    };
    const std::array<std::pair<Finger, Finger>, 4> pairs = {{
        {Finger::LeftPinky, Finger::RightPinky},
        {Finger::LeftRing, Finger::RightRing},
        {Finger::LeftMiddle, Finger::RightMiddle},
        {Finger::LeftIndex, Finger::RightIndex},
    }};
    std::vector<std::string> entries;
    // Left and right are pushed in turn, so that each pair lands on one line when the entries are
    // taken two at a time.
    for (const auto& [left, right] : pairs) {
        entries.push_back(entry(fingerName(left), analysis.fingers[static_cast<std::size_t>(left)]));
        entries.push_back(entry(fingerName(right), analysis.fingers[static_cast<std::size_t>(right)]));
    }
    entries.push_back(entry("left hand", analysis.leftHand));
    entries.push_back(entry("right hand", analysis.rightHand));
    // This is the eleventh entry, so it has no partner and gets a line to itself.
    entries.push_back(entry("thumbs", analysis.fingers[static_cast<std::size_t>(Finger::Thumb)]));
    // Two to a line, whatever the width.
    for (std::size_t i = 0; i < entries.size(); i += 2)
        lines.push_back("  " + (i + 1 < entries.size() ? entries[i] + "   " + entries[i + 1] : entries[i]));

    const auto confusionSection = [&](std::string_view heading, const std::vector<KeyConfusion>& confusions) {
        // A section without confusions leaves out its heading and blank line too.
        if (confusions.empty()) return;
        lines.push_back("");
        lines.push_back(painted(heading, "1", style));
        std::vector<std::string> texts;
        // Taking the first ones gives the most frequent, since fingerAnalysis has sorted the list.
        for (std::size_t i = 0; i < std::min(confusions.size(), reportedFingerConfusions); ++i)
            texts.push_back(keyConfusionText(confusions[i], style));
        for (std::string& line : gridLines(texts, columns)) lines.push_back(std::move(line));
    };
    confusionSection("Same-finger confusions", analysis.sameFinger);
    confusionSection("Neighbour-finger confusions", analysis.neighbourFingers);
    return lines;
}

}  // namespace keylark
