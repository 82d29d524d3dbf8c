#include "progress/keyboard_layout.hpp"

#include <algorithm>
#include <array>

namespace keylark {

Finger standardFinger(KeyRow row, int column) {
    if (row == KeyRow::Space) return Finger::Thumb;
    // The bottom row starts half a key further left on an ISO board (LSGT is
    // column 0), but its letters keep the columns of the rows above.
    switch (std::max(column, 1)) {
    case 1: return Finger::LeftPinky;
    case 2: return Finger::LeftRing;
    case 3: return Finger::LeftMiddle;
    case 4:
    case 5: return Finger::LeftIndex;
    case 6:
    case 7: return Finger::RightIndex;
    case 8: return Finger::RightMiddle;
    case 9: return Finger::RightRing;
    default: return Finger::RightPinky;
    }
}

Hand handOf(Finger finger) { return finger < Finger::Thumb ? Hand::Left : Hand::Right; }

std::string_view fingerName(Finger finger) {
    // clang-format off
    constexpr std::array<std::string_view, 9> names = {
        "left pinky",
        "left ring",
        "left middle",
        "left index",
        "thumb",
        "right index",
        "right middle",
        "right ring",
        "right pinky",
    };
    // clang-format on
    return names[static_cast<std::size_t>(finger)];
}

const LayoutKey* findKey(const KeyboardLayout& layout, char character) {
    if (character == 0) return nullptr;
    for (const LayoutKey& key : layout.keys)
        if (key.unshifted == character || key.shifted == character) return &key;
    return nullptr;
}

}  // namespace keylark
