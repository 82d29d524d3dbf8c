// The keys by the fingers that strike them, under the standard fingering of
// a keyboard layout: how often each finger and each hand slipped, and which
// confusions stayed on one finger or went to its neighbour ("left index:
// r↔t 17"), the two a touch typist's fingers most often make. Pure: the
// counts and the layout come in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "progress/keyboard_layout.hpp"
#include "progress/progress_report.hpp"
#include "progress/report_text.hpp"

namespace keylark {

inline constexpr std::size_t fingerCount = 9;  // the Finger values, both thumbs as one

// A finger's or a hand's counts: the characters asked of its keys, and of
// those the ones slipped (missed, in the counts' own word).
struct FingerCount {
    std::int64_t asked = 0;
    std::int64_t slipped = 0;
    friend bool operator==(const FingerCount&, const FingerCount&) = default;
};

// How far a typed key lay from the one asked for: the same key (Shift
// alone went wrong), the same finger on another key, the finger beside it
// on the same hand, another finger of the same hand, the other hand (the
// thumbs' space bar counts as neither hand), or a character the layout does
// not have.
enum class ConfusionReach { SameKey, SameFinger, NeighbourFinger, SameHand, OtherHand, OffTheLayout };

ConfusionReach confusionReach(const KeyboardLayout& layout, char expected, char typed);

// Confusions between two keys, both ways together. first and second are the
// keys' unshifted characters in the layout's board order (row by row, left
// to right), with the fingers that strike them.
struct KeyConfusion {
    char first = ' ';
    char second = ' ';
    Finger firstFinger = Finger::LeftIndex;
    Finger secondFinger = Finger::LeftIndex;
    std::int64_t count = 0;
    friend bool operator==(const KeyConfusion&, const KeyConfusion&) = default;
};

struct FingerAnalysis {
    std::array<FingerCount, fingerCount> fingers{};  // by Finger
    FingerCount leftHand;  // the left fingers, thumbs not counted
    FingerCount rightHand;
    // Confusions whose two keys share a finger, and those of neighbouring
    // fingers of one hand; the most frequent first, then in board order.
    std::vector<KeyConfusion> sameFinger;
    std::vector<KeyConfusion> neighbourFingers;
};

// The counts of the characters the layout has, by the finger of each
// character's key; the confusions by the keys of both characters.
FingerAnalysis fingerAnalysis(const KeyboardLayout& layout, const KeyCounts& keys,
                              const std::vector<Confusion>& confusions);

// "left index: r↔t 17" for one finger, "left middle-index: e↔r 9" for two
// neighbours ("<->" for the arrow in ASCII).
std::string keyConfusionText(const KeyConfusion& confusion, const ReportStyle& style);

// How many confusions of each kind the report lists.
inline constexpr std::size_t reportedFingerConfusions = 6;

// The report's section: each finger's and hand's slip rate, then the
// same-finger and neighbour-finger confusions; at most columns wide. runs
// names the runs counted ("the last 22 runs").
std::vector<std::string> fingerLines(const FingerAnalysis& analysis, std::string_view runs, const ReportStyle& style,
                                     int columns);

}  // namespace keylark
