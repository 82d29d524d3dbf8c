/*
 * Turns a layout name such as us(dvorak) into a board of printable ASCII keys, by compiling the
 * system's XKB keymap and asking what each key of the typing block gives with and without Shift.
 * readKeymap checks the name, opens the library, compiles the keymap, reads the keys, decides
 * between an ANSI and an ISO board, and only then places them. Characters outside printable ASCII
 * are gathered along the way, and leftOutLine words them for the user. systemLayouts takes a
 * separate path through the XKB registry to list the names that exist. Both report the failures
 * they detect as error text in their result, so callers look at that first.
 */
#include "layouts/xkb_keymap.hpp"

#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

#include "console/cp437.hpp"
#include "layouts/xkb_library.hpp"

namespace keylark {

namespace {

// The rules and keyboard the keymap is compiled for: those of every Linux
// desktop's keyboard (evdev key codes, a 105-key PC board).
constexpr const char* rulesName = "evdev";
constexpr const char* modelName = "pc105";

constexpr std::string_view layoutsPointer = "list them with 'keylark --layouts'";

// These deleters each drop one reference. A keymap holds its own reference to its context, and a
// state to its keymap, so the order in which the owners are destroyed does not matter.
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct RegistryFree {
    void operator()(rxkb_context* context) const { rxkb_context_unref(context); }
};
using Context = std::unique_ptr<xkb_context, ContextFree>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;
using State = std::unique_ptr<xkb_state, StateFree>;
using Registry = std::unique_ptr<rxkb_context, RegistryFree>;

// Plain ASCII ranges keep the answer independent of the locale. Commas, colons and slashes are
// refused; a comma, for one, would make XKB read several layouts out of one name.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Accepts 1 to 64 characters.
bool isName(std::string_view text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), isNameCharacter);
}

// One place of the typing block: the keymap's name of the key and where it
// stands on the board.
struct BoardPlace {
    // Points at a literal in boardPlaces, and copies keep the same pointer; typesSomethingOfItsOwn
    // relies on that to recognise a key.
    const char* keyName;
    KeyRow row;
    int column;
};

// The keys read, in board order. BKSL is listed once, at the end of the top
// row; an ISO board moves it beside Enter (see KeymapReading).
// clang-format off
constexpr std::array<BoardPlace, 49> boardPlaces = {{
    {"TLDE", KeyRow::Number, 0},
    {"AE01", KeyRow::Number, 1}, {"AE02", KeyRow::Number, 2}, {"AE03", KeyRow::Number, 3},
    {"AE04", KeyRow::Number, 4}, {"AE05", KeyRow::Number, 5}, {"AE06", KeyRow::Number, 6},
    {"AE07", KeyRow::Number, 7}, {"AE08", KeyRow::Number, 8}, {"AE09", KeyRow::Number, 9},
    {"AE10", KeyRow::Number, 10}, {"AE11", KeyRow::Number, 11}, {"AE12", KeyRow::Number, 12},
    {"AD01", KeyRow::Top, 1}, {"AD02", KeyRow::Top, 2}, {"AD03", KeyRow::Top, 3},
    {"AD04", KeyRow::Top, 4}, {"AD05", KeyRow::Top, 5}, {"AD06", KeyRow::Top, 6},
    {"AD07", KeyRow::Top, 7}, {"AD08", KeyRow::Top, 8}, {"AD09", KeyRow::Top, 9},
    {"AD10", KeyRow::Top, 10}, {"AD11", KeyRow::Top, 11}, {"AD12", KeyRow::Top, 12},
    {"BKSL", KeyRow::Top, 13},
    {"AC01", KeyRow::Home, 1}, {"AC02", KeyRow::Home, 2}, {"AC03", KeyRow::Home, 3},
    {"AC04", KeyRow::Home, 4}, {"AC05", KeyRow::Home, 5}, {"AC06", KeyRow::Home, 6},
    {"AC07", KeyRow::Home, 7}, {"AC08", KeyRow::Home, 8}, {"AC09", KeyRow::Home, 9},
    {"AC10", KeyRow::Home, 10}, {"AC11", KeyRow::Home, 11},
    {"LSGT", KeyRow::Bottom, 0},
    {"AB01", KeyRow::Bottom, 1}, {"AB02", KeyRow::Bottom, 2}, {"AB03", KeyRow::Bottom, 3},
    {"AB04", KeyRow::Bottom, 4}, {"AB05", KeyRow::Bottom, 5}, {"AB06", KeyRow::Bottom, 6},
    {"AB07", KeyRow::Bottom, 7}, {"AB08", KeyRow::Bottom, 8}, {"AB09", KeyRow::Bottom, 9},
    {"AB10", KeyRow::Bottom, 10},
    {"SPCE", KeyRow::Space, 0},
}};
// clang-format on

// What one key types at one level, as the keymap has it.
struct KeyCharacter {
    // Both are needed: a dead key has a keysym but code point 0, so the code point alone could not
    // tell it from a level with nothing on it.
    xkb_keysym_t keysym = XKB_KEY_NoSymbol;
    std::uint32_t codePoint = 0;
    // Space to tilde, 0x20 to 0x7E. Code point 0 falls outside, so dead keys and empty levels are
    // not printable.
    bool printable() const { return codePoint >= ' ' && codePoint <= '~'; }
};

struct ReadKey {
    BoardPlace place;
    KeyCharacter unshifted;
    KeyCharacter shifted;
};

// The state decides the level, so the same code read through the plain and the Shift state gives
// the key's two characters. A key that gives no keysym, or several at once, reads as NoSymbol.
KeyCharacter keyCharacter(xkb_state* state, xkb_keycode_t code) {
    KeyCharacter character;
    character.keysym = xkb_state_key_get_one_sym(state, code);
    character.codePoint = xkb_state_key_get_utf32(state, code);
    return character;
}

std::string keysymName(xkb_keysym_t keysym) {
    std::array<char, 64> name{};
    int length = xkb_keysym_get_name(keysym, name.data(), name.size());
    // The returned length is that of the full name, even if the buffer cut it short, so the string
    // is built up to the ending zero byte instead. A negative length marks an invalid keysym.
    return length > 0 ? std::string(name.data()) : "unnamed";
}

void addFolders(xkb_context* context, const XkbFolders& folders) {
    // Folders are searched in the order given. One that cannot be used is not added; readKeymap
    // notices when none are left by counting the include paths.
    for (const std::string& folder : folders) xkb_context_include_path_append(context, folder.c_str());
}

// Whether the key types a printable character that none of the other keys
// types: an ANSI board has no key beside the left Shift, and the PC keymap
// gives that key "<" and ">" whatever the layout.
bool typesSomethingOfItsOwn(const ReadKey& key, const std::vector<ReadKey>& keys) {
    // On a US layout "<" and ">" are also on the comma and period keys, so the answer is false. On
    // a German one Shift gives ";" and ":" there, so "<" is found nowhere else and the answer is
    // true.
    for (const KeyCharacter* character : {&key.unshifted, &key.shifted}) {
        if (!character->printable()) continue;
        bool elsewhere = std::any_of(keys.begin(), keys.end(), [&](const ReadKey& other) {
            // Comparing the pointers is enough to skip the key itself, which is in the list too.
            return other.place.keyName != key.place.keyName &&
                (other.unshifted.codePoint == character->codePoint || other.shifted.codePoint == character->codePoint);
        });
        if (!elsewhere) return true;
    }
    return false;
}

}  // namespace

// Splits at the first parenthesis. In "us(dvorak)" it stands at 2 and the text has 10 characters,
// so the variant is the 10 - 2 - 2 = 6 characters from position 3. "us()" is refused for its empty
// variant, and a second pair of parentheses because isName allows none.
std::optional<LayoutName> parseLayoutName(std::string_view text) {
    LayoutName name;
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        if (!isName(text)) return std::nullopt;
        name.layout = std::string(text);
        return name;
    }
    // With a closing parenthesis last, the size is at least open + 2, so the subtraction below
    // cannot wrap round.
    if (!text.ends_with(')')) return std::nullopt;
    const std::string_view layout = text.substr(0, open);
    const std::string_view variant = text.substr(open + 1, text.size() - open - 2);
    if (!isName(layout) || !isName(variant)) return std::nullopt;
    name.layout = std::string(layout);
    name.variant = std::string(variant);
    return name;
}

// The reverse of parseLayoutName: an accepted name comes back exactly as it was written.
std::string layoutSpelling(const LayoutName& name) {
    return name.variant.empty() ? name.layout : name.layout + "(" + name.variant + ")";
}

KeymapReading readKeymap(std::string_view text, const XkbFolders& folders) {
    KeymapReading reading;
    const std::optional<LayoutName> name = parseLayoutName(text);
    if (!name) {
        reading.error = "not a layout name: NAME or NAME(VARIANT), such as us(dvorak); " + std::string(layoutsPointer);
        return reading;
    }
    // Has to come before the first xkb call below.
    if (const std::string& problem = openKeymapLibrary(); !problem.empty()) {
        reading.error = problem + " (Debian's libxkbcommon0 package brings it)";
        return reading;
    }
    // Without the environment's names, variables such as XKB_DEFAULT_LAYOUT cannot influence the
    // result. Given folders replace the system's own instead of adding to them.
    const auto flags = static_cast<xkb_context_flags>(XKB_CONTEXT_NO_ENVIRONMENT_NAMES |
                                                      (folders.empty() ? 0 : XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    Context context(xkb_context_new(flags));
    if (!context) {
        reading.error = "the keymap library could not start";
        return reading;
    }
    // The library's own messages would land in the middle of the terminal;
    // a failure is told by the result alone.
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    xkb_context_set_log_fn(context.get(), [](xkb_context*, xkb_log_level, const char*, va_list) {});
    addFolders(context.get(), folders);
    if (xkb_context_num_include_paths(context.get()) == 0) {
        reading.error = "no keyboard layouts on this system (Debian's xkb-data package brings them)";
        return reading;
    }
    // The struct only borrows these strings, so name must outlive the compilation. An empty
    // variant asks for the layout's default one.
    const xkb_rule_names names{rulesName, modelName, name->layout.c_str(), name->variant.c_str(), ""};
    Keymap keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        reading.error = "no such keyboard layout on this system; " + std::string(layoutsPointer);
        return reading;
    }
    // Two states share one keymap, one of them with Shift held throughout, so each key can be read
    // at both levels without pressing and releasing anything.
    State plain(xkb_state_new(keymap.get()));
    State shift(xkb_state_new(keymap.get()));
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    if (!plain || !shift || shiftIndex == XKB_MOD_INVALID) {
        reading.error = "the keymap has no Shift";
        return reading;
    }
    // The call takes a mask, not an index: index 0 becomes 1, index 2 would become 4. Shift goes
    // in as held down; nothing is latched or locked, and the first layout is in force.
    xkb_state_update_mask(shift.get(), xkb_mod_mask_t{1} << shiftIndex, 0, 0, 0, 0, 0);

    std::vector<ReadKey> keys;
    for (const BoardPlace& place : boardPlaces) {
        const xkb_keycode_t code = xkb_keymap_key_by_name(keymap.get(), place.keyName);
        // A keymap need not define every key in the table; a missing one leaves a gap in the
        // board.
        if (code == XKB_KEYCODE_INVALID) continue;
        ReadKey key{place, keyCharacter(plain.get(), code), keyCharacter(shift.get(), code)};
        if (key.unshifted.keysym == XKB_KEY_NoSymbol && key.shifted.keysym == XKB_KEY_NoSymbol) continue;
        keys.push_back(key);
    }
    // Bottom row, column 0 belongs to LSGT alone in boardPlaces.
    auto lsgt = std::find_if(keys.begin(), keys.end(), [](const ReadKey& key) {
        return key.place.column == 0 && key.place.row == KeyRow::Bottom;
    });
    // Decided while all keys are still in the list, since it depends on what the others type.
    const bool iso = lsgt != keys.end() && typesSomethingOfItsOwn(*lsgt, keys);
    // Erased before the loop below, so on an ANSI board the key is neither placed nor reported as
    // left out.
    if (lsgt != keys.end() && !iso) keys.erase(lsgt);

    reading.layout.name = layoutSpelling(*name);
    for (const ReadKey& key : keys) {
        for (const auto& [character, shifted] : {std::pair{key.unshifted, false}, std::pair{key.shifted, true}}) {
            // An empty level is not a character, so it is not reported.
            if (character.keysym == XKB_KEY_NoSymbol || character.printable()) continue;
            // A key whose level 2 is its level 1 (the space bar) is told once.
            if (shifted && character.keysym == key.unshifted.keysym) continue;
            reading.leftOut.push_back({key.place.keyName, shifted, character.codePoint, keysymName(character.keysym)});
        }
        // A key stays if either level is printable. On a German board the 3 key keeps '3' with
        // '\0' for its section sign, while the key with a-umlaut at both levels is dropped and
        // appears only in leftOut.
        if (!key.unshifted.printable() && !key.shifted.printable()) continue;
        LayoutKey laid;
        laid.row = key.place.row;
        laid.column = key.place.column;
        // Moves the key from the top row, column 13, to just after AC11, which is at column 11 of
        // the home row.
        if (iso && std::string_view(key.place.keyName) == "BKSL") {
            laid.row = KeyRow::Home;
            laid.column = 12;
        }
        // '\0' marks a level with no printable character. The cast loses nothing, because
        // printable code points end at 0x7E.
        laid.unshifted = key.unshifted.printable() ? static_cast<char>(key.unshifted.codePoint) : '\0';
        laid.shifted = key.shifted.printable() ? static_cast<char>(key.shifted.codePoint) : '\0';
        reading.layout.keys.push_back(laid);
    }
    // Board order: the ISO key beside Enter ends the home row.
    std::stable_sort(
        reading.layout.keys.begin(), reading.layout.keys.end(),
        [](const LayoutKey& a, const LayoutKey& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
    return reading;
}

// Gives an empty string when nothing was left out. The count is of characters, not keys: a key
// with a-umlaut at both levels adds two, as in "de: left out 2 characters that are not printable
// ASCII: ä Ä".
std::string leftOutLine(const KeymapReading& reading, bool unicode) {
    if (reading.leftOut.empty()) return "";
    std::string line = reading.layout.name + ": left out " + std::to_string(reading.leftOut.size()) +
        (reading.leftOut.size() == 1 ? " character that is" : " characters that are") + " not printable ASCII:";
    for (const LeftOutCharacter& character : reading.leftOut) {
        line += ' ';
        // Dead keys, with code point 0, and control characters have nothing to show, so they
        // appear by keysym name even when unicode is on.
        if (unicode && character.codePoint >= 0xA0) {
            appendUtf8(line, static_cast<char32_t>(character.codePoint));
        } else {
            line += character.keysymName;
        }
    }
    return line;
}

SystemLayouts systemLayouts(const XkbFolders& folders) {
    SystemLayouts result;
    if (const std::string& problem = openRegistryLibrary(); !problem.empty()) {
        result.error = problem + " (Debian's libxkbregistry0 package brings it)";
        return result;
    }
    // The exotic rules add the less common layouts that the registry leaves out by default.
    const auto flags = static_cast<rxkb_context_flags>(RXKB_CONTEXT_LOAD_EXOTIC_RULES |
                                                       (folders.empty() ? 0 : RXKB_CONTEXT_NO_DEFAULT_INCLUDES));
    Registry registry(rxkb_context_new(flags));
    if (!registry) {
        result.error = "the keyboard layout registry could not start";
        return result;
    }
    rxkb_context_set_log_level(registry.get(), RXKB_LOG_LEVEL_CRITICAL);
    rxkb_context_set_log_fn(registry.get(), [](rxkb_context*, rxkb_log_level, const char*, va_list) {});
    // The folders must be in place before the parse, which reads the rules from them.
    for (const std::string& folder : folders) rxkb_context_include_path_append(registry.get(), folder.c_str());
    if (!rxkb_context_parse(registry.get(), rulesName)) {
        result.error = "no keyboard layout registry on this system (Debian's xkb-data package brings it)";
        return result;
    }
    for (rxkb_layout* layout = rxkb_layout_first(registry.get()); layout; layout = rxkb_layout_next(layout)) {
        // Null for a layout's plain entry. It becomes an empty variant, the form parseLayoutName
        // gives for a bare name.
        const char* variant = rxkb_layout_get_variant(layout);
        const char* description = rxkb_layout_get_description(layout);
        result.layouts.push_back(
            {{rxkb_layout_get_name(layout), variant ? variant : ""}, description ? description : ""});
    }
    // An empty variant sorts first, so "us" comes before "us(dvorak)".
    auto order = [](const SystemLayout& a, const SystemLayout& b) {
        return std::tie(a.name.layout, a.name.variant) < std::tie(b.name.layout, b.name.variant);
    };
    // Sorting has to precede std::unique, which drops only neighbouring duplicates. Being stable,
    // it keeps the entry the registry listed first, along with its description.
    std::stable_sort(result.layouts.begin(), result.layouts.end(), order);
    auto same = [](const SystemLayout& a, const SystemLayout& b) { return a.name == b.name; };
    result.layouts.erase(std::unique(result.layouts.begin(), result.layouts.end(), same), result.layouts.end());
    return result;
}

}  // namespace keylark
