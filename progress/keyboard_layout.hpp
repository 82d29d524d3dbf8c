// A keyboard as a layout lays it out: every key that types a printable ASCII
// character, where it stands on the board and which finger strikes it under
// the standard touch-typing fingering. The keys come from the layout's keymap
// (the platform compiles it); this is pure data and its look-ups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keylark {

enum class Hand { Left, Right };

// The ten fingers, left to right; both thumbs strike the space bar.
enum class Finger {
    LeftPinky,
    LeftRing,
    LeftMiddle,
    LeftIndex,
    Thumb,
    RightIndex,
    RightMiddle,
    RightRing,
    RightPinky,
};

// The board's rows, top to bottom.
enum class KeyRow { Number, Top, Home, Bottom, Space };

// One key. Its column counts as the keymap's key names do: on the number
// row TLDE is 0 and AE01-AE12 are 1-12; on the top row AD01-AD12 are 1-12
// and BKSL is 13; on the home row AC01-AC11 are 1-11 and AC12 (the ISO key
// beside Enter) is 12; on the bottom row LSGT (the ISO key beside the left
// Shift) is 0 and AB01-AB10 are 1-10; the space bar is column 0 of its row.
struct LayoutKey {
    KeyRow row = KeyRow::Home;
    int column = 0;
    char unshifted = 0;  // the character without Shift, 0 when it is not printable ASCII
    char shifted = 0;  // the character with Shift, likewise
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};

struct KeyboardLayout {
    std::string name;  // as the keymap names it: "us", "us(dvorak)", "de(nodeadkeys)"
    std::vector<LayoutKey> keys;  // in board order: row by row, left to right
};

// The finger that strikes the key at row and column under the standard
// fingering: the index fingers take the two inner columns of each hand, the
// pinkies everything beyond the ring fingers.
Finger standardFinger(KeyRow row, int column);
Hand handOf(Finger finger);
// "left index", "right pinky", "thumb".
std::string_view fingerName(Finger finger);

// The key that types character (with or without Shift), or null.
const LayoutKey* findKey(const KeyboardLayout& layout, char character);

}  // namespace keylark
