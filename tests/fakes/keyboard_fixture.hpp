// A small keyboard layout built by hand, as the keymap would lay its keys
// out, for the tests of what is drawn and counted by finger.
#pragma once

#include "progress/keyboard_layout.hpp"

namespace keylark::fakes {

// A few keys of a QWERTY board where the keymap puts them, one of the
// number row, and the ISO key beside the left Shift.
inline KeyboardLayout smallLayout() {
    return {"test",
            {
                {KeyRow::Number, 4, '4', '$'},
                {KeyRow::Top, 3, 'e', 'E'},
                {KeyRow::Top, 4, 'r', 'R'},
                {KeyRow::Top, 5, 't', 'T'},
                {KeyRow::Top, 6, 'y', 'Y'},
                {KeyRow::Home, 1, 'a', 'A'},
                {KeyRow::Home, 2, 's', 'S'},
                {KeyRow::Home, 4, 'f', 'F'},
                {KeyRow::Home, 7, 'j', 'J'},
                {KeyRow::Bottom, 0, '<', '>'},
                {KeyRow::Bottom, 4, 'v', 'V'},
                {KeyRow::Space, 0, ' ', ' '},
            }};
}

}  // namespace keylark::fakes
