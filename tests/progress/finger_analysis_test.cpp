// The keys by finger: the miss rates of each finger and hand, and the
// confusions that stay on one finger or go to its neighbour, on a small
// layout built by hand.
#include <gtest/gtest.h>

#include "fakes/keyboard_fixture.hpp"
#include "progress/finger_analysis.hpp"

namespace keylark {
namespace {

// Builds the table from {character, asked, missed} triples. Keys not listed stay at zero, and a
// character listed twice keeps its last counts. The index is the distance from firstKeyCode, so no
// character may lie below it.
KeyCounts countsOf(std::initializer_list<std::tuple<char, std::int64_t, std::int64_t>> keys) {
    KeyCounts counts{};
    for (auto [character, asked, missed] : keys)
        counts[static_cast<std::size_t>(character - firstKeyCode)] = {asked, missed};
    return counts;
}

// The reach is judged by the keys and not by the characters, so Shift makes no difference: 't' for
// 'V' is still one finger, and 'r' for 'R' is the same key. Neighbours must belong to one hand,
// which is why the two index fingers, at 't' and 'y', count as OtherHand.
TEST(FingerAnalysis, HowFarATypedKeyLay) {
    struct Case {
        const char* name;
        char expected;
        char typed;
        ConfusionReach reach;
    } cases[] = {
        {"ShiftAlone", 'r', 'R', ConfusionReach::SameKey},
        {"SameFingerSameRow", 'r', 't', ConfusionReach::SameFinger},
        {"SameFingerOtherRows", 'f', '4', ConfusionReach::SameFinger},
        {"SameFingerWithShift", 't', 'V', ConfusionReach::SameFinger},
        {"Neighbours", 'e', 'r', ConfusionReach::NeighbourFinger},
        {"PinkyAndRing", 'a', 's', ConfusionReach::NeighbourFinger},
        {"TheIsoKeyIsThePinkys", '<', 's', ConfusionReach::NeighbourFinger},
        {"SameHandFurther", 'a', 'f', ConfusionReach::SameHand},
        {"IndexFingersAreNoNeighbours", 't', 'y', ConfusionReach::OtherHand},
        {"TheThumbIsNeitherHand", ' ', 'f', ConfusionReach::OtherHand},
        {"NotOnTheLayout", 'q', 'r', ConfusionReach::OffTheLayout},
    };
    const KeyboardLayout layout = fakes::smallLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(confusionReach(layout, c.expected, c.typed), c.reach);
    }
}

TEST(FingerAnalysis, FingersHandsAndConfusions) {
    // The q row is large on purpose: its 500 misses would show up in any finger or hand that
    // wrongly took in a key the layout lacks.
    const KeyCounts keys = countsOf({{'r', 100, 10},
                                     {'R', 20, 5},
                                     {'t', 80, 4},
                                     {'f', 200, 1},
                                     {'e', 50, 5},
                                     {'y', 40, 2},
                                     {'j', 60, 0},
                                     {' ', 300, 3},
                                     {'q', 500, 500}});
    // Both directions and both Shift states of a pair add up: 9 + 6 + 2 = 17 for r and t, 4 + 5 =
    // 9 for e and r. The last row has higher counts than most of these, yet must appear in neither
    // list, as its pairs lie on other hands, on fingers further apart, on one key or off the
    // layout.
    const std::vector<Confusion> confusions = {
        {'t', 'r', 9},  {'r', 't', 6}, {'R', 't', 2},  // one pair of keys, 17 together
        {'e', 'r', 4},  {'r', 'e', 5},  // neighbours
        {'f', 'v', 12},  // one finger, its own pair
        {'t', 'y', 30}, {'a', 'f', 7}, {'r', 'R', 50}, {'q', 'r', 80},  // none of the two kinds
    };
    const FingerAnalysis analysis = fingerAnalysis(fakes::smallLayout(), keys, confusions);
    const auto finger = [&](Finger f) { return analysis.fingers[static_cast<std::size_t>(f)]; };
    // r and R are one key to the finger but two entries in the counts, so both are added: 100 + 20
    // + 80 + 200 asked and 10 + 5 + 4 + 1 missed.
    EXPECT_EQ(finger(Finger::LeftIndex), (FingerCount{400, 20})) << "r, R, t and f";
    EXPECT_EQ(finger(Finger::LeftMiddle), (FingerCount{50, 5}));
    EXPECT_EQ(finger(Finger::RightIndex), (FingerCount{100, 2})) << "y and j";
    EXPECT_EQ(finger(Finger::Thumb), (FingerCount{300, 3}));
    EXPECT_EQ(finger(Finger::LeftPinky), (FingerCount{})) << "q is not on the layout";
    // The hand is the sum of its fingers, here index and middle: 400 + 50 asked and 20 + 5 missed.
    EXPECT_EQ(analysis.leftHand, (FingerCount{450, 25}));
    EXPECT_EQ(analysis.rightHand, (FingerCount{100, 2})) << "the thumbs count for neither hand";
    // One entry stands for a pair in both directions, with 17 ahead of 12.
    EXPECT_EQ(analysis.sameFinger,
              (std::vector<KeyConfusion>{
                  {'r', 't', Finger::LeftIndex, Finger::LeftIndex, 17},
                  {'f', 'v', Finger::LeftIndex, Finger::LeftIndex, 12},
              }));
    EXPECT_EQ(analysis.neighbourFingers,
              (std::vector<KeyConfusion>{
                  {'e', 'r', Finger::LeftMiddle, Finger::LeftIndex, 9},
              }));
}

TEST(FingerAnalysis, ConfusionTexts) {
    const KeyConfusion sameFinger{'r', 't', Finger::LeftIndex, Finger::LeftIndex, 17};
    const KeyConfusion neighbours{'e', 'r', Finger::LeftMiddle, Finger::LeftIndex, 9};
    const KeyConfusion right{';', 'l', Finger::RightPinky, Finger::RightRing, 3};
    // The last flag of the style chooses between the arrow character and its ASCII form. A pair on
    // one finger names that finger once.
    EXPECT_EQ(keyConfusionText(sameFinger, ReportStyle{80, false, true}), "left index: r↔t 17");
    EXPECT_EQ(keyConfusionText(sameFinger, ReportStyle{80, false, false}), "left index: r<->t 17");
    EXPECT_EQ(keyConfusionText(neighbours, ReportStyle{80, false, true}), "left middle-index: e↔r 9");
    // The fingers are named from left to right as they lie on the keyboard, so the right hand
    // reads ring-pinky although the pinky comes first in the data. The keys keep their own order,
    // ';' before 'l'.
    EXPECT_EQ(keyConfusionText(right, ReportStyle{80, false, false}), "right ring-pinky: ;<->l 3");
}

TEST(FingerAnalysis, SectionLines) {
    // Only two keys have counts, so each hand's rate equals that of its one finger in use: 10 of
    // 100 is 10.00 %, 1 of 50 is 2.00 %. A finger that was never asked for shows "-", not a rate
    // of zero. Without neighbour confusions, that heading is left out altogether.
    const FingerAnalysis analysis = fingerAnalysis(fakes::smallLayout(), countsOf({{'r', 100, 10}, {'y', 50, 1}}),
                                                   {{'r', 't', 3}});
    EXPECT_EQ(fingerLines(analysis, "the last run", ReportStyle{60, false, false}, 60),
              (std::vector<std::string>{
                  "Miss rate by finger, the last run",
                  "  left pinky          -   right pinky         -",
                  "  left ring           -   right ring          -",
                  "  left middle         -   right middle        -",
                  "  left index    10.00 %   right index    2.00 %",
                  "  left hand     10.00 %   right hand     2.00 %",
                  "  thumbs              -",
                  "",
                  "Same-finger confusions",
                  "  left index: r<->t 3",
              }));
}

}  // namespace
}  // namespace keylark
