#include "platform/terminfo.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "console/key_decoder.hpp"
#include "console/problem_line.hpp"

namespace keylark {

// Terminfo access lives at the end of this file, after <term.h>, whose macros
// (bell, lines, columns, tab and hundreds more) would shadow ordinary names.
namespace {
bool setupTerminfo(const char* term, int fd, int& errorCode);
std::string terminfoString(const char* name);
int terminfoNumber(const char* name);
bool terminfoFlag(const char* name);
std::string terminfoParameters(const std::string& capability, std::initializer_list<int> parameters);
}  // namespace

namespace {

// Terminfo strings may ask for padding, "$<5>" or "$<2*/>": delays for
// terminals of the serial-line days. Emulators need none, and sending the
// text itself would show it, so it is taken out.
std::string stripPadding(std::string text) {
    std::string::size_type start = 0;
    while ((start = text.find("$<", start)) != std::string::npos) {
        std::string::size_type end = start + 2;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '*' ||
                text[end] == '/'))
            ++end;
        if (end < text.size() && text[end] == '>' && end > start + 2)
            text.erase(start, end + 1 - start);
        else
            start += 2;
    }
    return text;
}

// A capability string as it is sent, empty when the terminal lacks it.
std::string capability(const char* name) { return stripPadding(terminfoString(name)); }

// A parameterized capability filled in, empty when the terminal lacks it.
std::string withParameters(const std::string& raw, std::initializer_list<int> parameters) {
    return raw.empty() ? std::string() : stripPadding(terminfoParameters(raw, parameters));
}

// PC color numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// white) as ANSI numbers (black, red, green, yellow, blue, magenta, cyan,
// white). setf and setb take the PC numbers as they are.
constexpr std::array<int, 8> ansiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

enum class Palette { None, Ansi, Pc };

// What a PC attribute becomes on this terminal:
//
//   attribute part    16+ colors    8 colors          no colors (vt100)
//   foreground 0-7    its color     its color         -
//   foreground 8-15   color 8-15    bold + color 0-7  bold
//   background 1-7    its color     its color         reverse
//   blink bit         blink          blink              blink
//
// A terminal without bold loses brightness (the drill's right keys then
// look like plain text), one without blink loses blinking (its wrong keys,
// blinking black on white, stay black on white or reverse video, so they
// still stand apart), one without rev uses standout for reverse.
Rendition renditionOf(std::uint8_t attribute, Palette palette, const TerminalCapabilities& c) {
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    bool bright = (foreground & 8) != 0;
    Rendition rendition;
    rendition.blink = (attribute & 0x80) != 0 && !c.blink.empty();
    if (palette == Palette::None) {
        rendition.reverse = background != 0 && !c.reverse.empty();
        rendition.bold = bright && !c.bold.empty();
        return rendition;
    }
    bool sixteen = c.colors >= 16;
    int low = foreground & 7;
    if (palette == Palette::Ansi) {
        rendition.foreground = ansiOfPc[low] + (bright && sixteen ? 8 : 0);
        rendition.background = ansiOfPc[background];
    } else {
        rendition.foreground = bright && sixteen ? foreground : low;
        rendition.background = background;
    }
    rendition.bold = bright && !sixteen && !c.bold.empty();
    return rendition;
}

// The bytes that add a rendition's flags to a state without any.
std::string flagBytes(const Rendition& rendition, const TerminalCapabilities& c) {
    std::string bytes;
    if (rendition.bold) bytes += c.bold;
    if (rendition.blink) bytes += c.blink;
    if (rendition.reverse) bytes += c.reverse;
    return bytes;
}

// The bytes that set both colors of a rendition.
std::string colorBytes(const Rendition& rendition, const TerminalCapabilities& c) {
    std::string bytes;
    if (rendition.foreground >= 0) bytes += c.setForeground[rendition.foreground];
    if (rendition.background >= 0) bytes += c.setBackground[rendition.background];
    return bytes;
}

// Reads the palette and works out, for all 256 attributes, how each looks
// and the shortest bytes that set it from any state.
void readColors(TerminalCapabilities& c) {
    c.colors = terminfoNumber("colors");
    std::string setaf = terminfoString("setaf");
    std::string setab = terminfoString("setab");
    std::string setf = terminfoString("setf");
    std::string setb = terminfoString("setb");
    Palette palette = Palette::None;
    if (c.colors >= 8 && !setaf.empty() && !setab.empty()) {
        palette = Palette::Ansi;
    } else if (c.colors >= 8 && !setf.empty() && !setb.empty()) {
        palette = Palette::Pc;
        setaf = setf;
        setab = setb;
    }
    if (palette != Palette::None) {
        int foregrounds = c.colors >= 16 ? 16 : 8;
        for (int n = 0; n < foregrounds; ++n) c.setForeground[n] = withParameters(setaf, {n});
        for (int n = 0; n < 8; ++n) c.setBackground[n] = withParameters(setab, {n});
    } else {
        c.colors = 0;
    }

    // Without sgr0 or sgr nothing could turn a flag off again.
    c.attributeFormat = terminfoString("sgr");
    c.reverseIsStandout = terminfoString("rev").empty();
    if (c.attributesOff.empty() && c.attributeFormat.empty()) c.bold = c.blink = c.reverse = std::string();

    for (int attribute = 0; attribute < 256; ++attribute)
        c.renditions[attribute] = renditionOf(static_cast<std::uint8_t>(attribute), palette, c);
}

// The bytes that set a rendition from any state, the shorter way.
std::string fullAttributeBytes(const Rendition& rendition, const TerminalCapabilities& c) {
    std::string colors = colorBytes(rendition, c);
    std::string full = c.attributesOff + flagBytes(rendition, c) + colors;
    if (!c.attributeFormat.empty()) {
        bool standout = rendition.reverse && c.reverseIsStandout;
        bool reverse = rendition.reverse && !c.reverseIsStandout;
        std::string viaSgr = withParameters(c.attributeFormat,
                                            {standout, 0, reverse, rendition.blink, 0, rendition.bold, 0, 0, 0}) +
            colors;
        if (viaSgr.size() < full.size()) full = viaSgr;
    }
    return full;
}

}  // namespace

bool loadTerminfo(const char* term, int fd, std::string& error) {
    int errorCode = 0;
    if (setupTerminfo(term, fd, errorCode)) return true;
    const char* name = term ? term : std::getenv("TERM");
    if (!name || !*name)
        error = "the TERM environment variable is not set";
    else if (errorCode == 1)
        error = "the terminal type " + quotedNameAlways(name) + " is a hard-copy terminal";
    else if (errorCode == 0)
        error = "unknown terminal type " + quotedNameAlways(name);
    else
        error = "the terminfo database cannot be found";
    return false;
}

int terminfoColors(const char* term) {
    if (term == nullptr || *term == '\0') return 0;
    int errorCode = 0;
    // Standard error stands for the terminal: setupterm only asks it for its
    // size, which the count does not need.
    if (!setupTerminfo(term, 2, errorCode)) return 0;
    return terminfoNumber("colors");
}

TerminalCapabilities readCapabilities(int terminalRows, int terminalColumns, bool utf8) {
    TerminalCapabilities c;
    if (terminalRows <= 0) terminalRows = terminfoNumber("lines");
    if (terminalColumns <= 0) terminalColumns = terminfoNumber("cols");
    c.terminalRows = terminalRows > 0 ? terminalRows : areaRows;
    c.terminalColumns = terminalColumns > 0 ? terminalColumns : areaColumns;
    c.utf8 = utf8;
    c.autoMargins = terminfoFlag("am");
    c.eatNewlineGlitch = terminfoFlag("xenl");

    c.cursorAddressFormat = terminfoString("cup");

    c.bold = capability("bold");
    c.blink = capability("blink");
    c.reverse = capability("rev");
    if (c.reverse.empty()) c.reverse = capability("smso");
    c.attributesOff = capability("sgr0");
    readColors(c);

    c.hideCursor = capability("civis");
    c.showCursor = capability("cnorm");
    c.keypadOn = capability("smkx");
    c.keypadOff = capability("rmkx");
    c.clearScreen = capability("clear");
    c.bell = capability("bel");
    c.enterInsert = capability("smir");
    c.exitInsert = capability("rmir");
    c.insertCharacter = capability("ich1");
    if (c.insertCharacter.empty()) c.insertCharacter = withParameters(terminfoString("ich"), {1});
    return c;
}

std::vector<KeyString> readKeyStrings() {
    struct KeyName {
        const char* name;
        std::uint8_t scanCode;
        std::uint8_t character;
    };
    // The keypad's corner, centre and edge keys are named by their place,
    // as on a PC keypad: a1 is 7 (Home), c3 is 3 (Page Down). The names
    // from ka2 on are ncurses' extended ones, found in entries that have them.
    // clang-format off
    static constexpr KeyName keys[] = {
        {"kf1",   scanF1,     0},
        {"kf2",   scanF1 + 1, 0},
        {"kf3",   scanF1 + 2, 0},
        {"kf4",   scanF1 + 3, 0},
        {"kf5",   scanF1 + 4, 0},
        {"kf6",   scanF1 + 5, 0},
        {"kf7",   scanF1 + 6, 0},
        {"kf8",   scanF1 + 7, 0},
        {"kf9",   scanF1 + 8, 0},
        {"kf10",  scanF1 + 9, 0},
        {"kcuu1", scanUp,     0},
        {"kcud1", scanDown,   0},
        {"kcub1", scanLeft,   0},
        {"kcuf1", scanRight,  0},
        {"khome", scanHome,   0},
        {"kend",  scanEnd,    0},
        {"kpp",   scanPageUp, 0},
        {"knp",   scanPageDown, 0},
        {"kich1", scanInsert, 0},
        {"kdch1", scanDelete, 0},
        {"kbeg",  scanBegin,  0},
        {"kent",  0, 13},
        {"ka1",   0, '7'},
        {"ka3",   0, '9'},
        {"kb2",   0, '5'},
        {"kc1",   0, '1'},
        {"kc3",   0, '3'},
        {"ka2",   0, '8'},
        {"kb1",   0, '4'},
        {"kb3",   0, '6'},
        {"kc2",   0, '2'},
        {"kp5",   0, '5'},
        {"kpZRO", 0, '0'},
        {"kpDOT", 0, '.'},
        {"kpCMA", 0, ','},
        {"kpADD", 0, '+'},
        {"kpSUB", 0, '-'},
        {"kpMUL", 0, '*'},
        {"kpDIV", 0, '/'},
    };
    // clang-format on
    std::vector<KeyString> strings;
    for (const KeyName& key : keys) {
        std::string bytes = terminfoString(key.name);
        if (!bytes.empty()) strings.push_back({bytes, key.scanCode, key.character});
    }
    return strings;
}

std::string restoreBytes(const TerminalCapabilities& capabilities) {
    return capabilities.keypadOff + capabilities.attributesOff + capabilities.showCursor;
}

const std::string& cursorAddress(const TerminalCapabilities& capabilities, int row, int column) {
    int cell = (row - 1) * areaColumns + (column - 1);
    auto [place, added] = capabilities.cursorAddresses.try_emplace(cell);
    if (added) place->second = cursorAddressAnywhere(capabilities, row, column);
    return place->second;
}

std::string cursorAddressAnywhere(const TerminalCapabilities& capabilities, int row, int column) {
    return withParameters(capabilities.cursorAddressFormat, {row - 1, column - 1});
}

const std::string& fullAttribute(const TerminalCapabilities& capabilities, std::uint8_t attribute) {
    auto [place, added] = capabilities.fullAttributes.try_emplace(attribute);
    if (added) place->second = fullAttributeBytes(capabilities.renditions[attribute], capabilities);
    return place->second;
}

}  // namespace keylark

// ---------------------------------------------------------------------------
// Terminfo. Nothing below this include may use the names its macros take.
#include <term.h>

namespace keylark {
namespace {

bool setupTerminfo(const char* term, int fd, int& errorCode) {
    // A second entry (the tests load several) replaces the first.
    if (cur_term) del_curterm(cur_term);
    return setupterm(term, fd, &errorCode) == 0;
}

std::string terminfoString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
    return value;
}

int terminfoNumber(const char* name) {
    int value = tigetnum(name);
    return value < 0 ? 0 : value;
}

bool terminfoFlag(const char* name) { return tigetflag(name) > 0; }

std::string terminfoParameters(const std::string& capability, std::initializer_list<int> parameters) {
    int p[9] = {};
    int count = 0;
    for (int parameter : parameters)
        if (count < 9) p[count++] = parameter;
    const char* result = tiparm(capability.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    return result ? std::string(result) : std::string();
}

}  // namespace
}  // namespace keylark
