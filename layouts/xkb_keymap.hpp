// The keyboard layouts of the system, read with libxkbcommon from the XKB
// data (Debian's xkb-data, /usr/share/X11/xkb): a layout's keymap compiled
// by its name, and the list of layouts and variants its registry holds. The
// key positions and characters come from the keymap alone.
//
// Only the layout commands use this (library keylark_layouts), so that a
// plain drill never loads libxkbcommon. Nothing here keeps state between
// calls: each call makes its own library context and frees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/keyboard_layout.hpp"

namespace keylark {

// A layout as XKB names it: "us" is layout us with no variant, "us(dvorak)"
// layout us with variant dvorak.
struct LayoutName {
    std::string layout;  // "us"
    std::string variant;  // "dvorak", or empty for the layout's own
    friend bool operator==(const LayoutName&, const LayoutName&) = default;
};

// Reads "NAME" or "NAME(VARIANT)": letters, digits, '_' and '-', as the XKB
// data spells its names. Null for anything else, so that no list of several
// layouts ("us,de") and no path reaches the keymap compiler.
std::optional<LayoutName> parseLayoutName(std::string_view text);
// "us(dvorak)", "us".
std::string layoutSpelling(const LayoutName& name);

// A character of a key that the drill cannot take: not printable ASCII, or
// a dead key.
struct LeftOutCharacter {
    std::string keyName;  // the keymap's name of the key: "AD11"
    bool shifted = false;  // the character with Shift (level 2), else without (level 1)
    std::uint32_t codePoint = 0;  // its Unicode character; 0 for a dead key and the like
    std::string keysymName;  // the keymap's name of it: "udiaeresis", "dead_acute"
    friend bool operator==(const LeftOutCharacter&, const LeftOutCharacter&) = default;
};

// A compiled layout, or why it could not be compiled.
struct KeymapReading {
    // Every key of the typing block that types printable ASCII without or
    // with Shift, in the board order of KeyboardLayout. The ISO key beside the
    // left Shift (LSGT) is kept only when it types a character no other key
    // types; the board is then taken for an ISO board, and the key that XKB
    // calls BKSL stands beside Enter on the home row (AC12, column 12)
    // rather than at the end of the top row (column 13).
    KeyboardLayout layout;
    // The characters left out, in board order, each key's unshifted first.
    // A key none of whose characters is printable ASCII is not in layout.
    std::vector<LeftOutCharacter> leftOut;
    // Empty when the layout was compiled. Otherwise a phrase to follow
    // "keylark: --layout=NAME: ", such as "no such keyboard layout on this
    // system; list them with 'keylark --layouts'".
    std::string error;
    bool ok() const { return error.empty(); }
};

// Folders of XKB data to read, in order. Empty: the library's own search
// ($XDG_CONFIG_HOME/xkb, ~/.xkb, $XKB_CONFIG_ROOT or the system's
// /usr/share/X11/xkb), so that a user's own layouts count too. Tests name
// the system folder alone.
using XkbFolders = std::vector<std::string>;

// The folder of the system's XKB data.
inline constexpr std::string_view systemXkbFolder = "/usr/share/X11/xkb";

// Compiles the layout named "NAME" or "NAME(VARIANT)" with the evdev rules
// on a pc105 keyboard and no options; the XKB_DEFAULT_* variables of the
// environment are not read. The characters of each key are those the
// keymap gives without and with Shift.
KeymapReading readKeymap(std::string_view name, const XkbFolders& folders = {});

// The one line to print about the characters left out, without a line end,
// or empty when none was: "de(nodeadkeys): left out 10 characters that are
// not printable ASCII: ° § ß ´ ü Ü ö Ö ä Ä". With unicode false (no UTF-8
// terminal, or a pipe) each is named by the keymap ("degree section ...");
// so are dead keys, always.
std::string leftOutLine(const KeymapReading& reading, bool unicode);

// One layout or variant of the system's registry.
struct SystemLayout {
    LayoutName name;
    std::string description;  // "English (Dvorak)"
};

struct SystemLayouts {
    // Sorted by layout, then variant, each layout's own before its variants;
    // the registry's rarely used ("exotic") layouts included.
    std::vector<SystemLayout> layouts;
    std::string error;  // empty when the registry was read
    bool ok() const { return error.empty(); }
};

// The layouts and variants the evdev rules' registry lists, read with
// libxkbregistry.
SystemLayouts systemLayouts(const XkbFolders& folders = {});

}  // namespace keylark
