#include "console/cp437.hpp"

#include <array>

namespace keylark {

namespace {

// Every glyph of code page 437 lies in the Basic Multilingual Plane.
// Eight codes a row, as the code page is usually drawn:
// clang-format off
constexpr std::array<char16_t, 256> unicodeOfCode = {
    // 0-31: a blank for 0, then the pictures the PC screen draws for the
    // control codes.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32-126: ASCII itself; 127 the house.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 128-175: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 176-223: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 224-255: Greek letters and mathematics; 255 the no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// ASCII stand-ins, for terminals whose locale is not UTF-8:
//
//   0, 255                 blank
//   32-126                 themselves
//   7 bullet               *        9 ring, 248 degree     o
//   8, 10 inverse bullets  #        16 26 right arrows     >
//   17 27 left arrows      <        24 30 up arrows        ^
//   25 31 down arrows      v        18 23 up-down arrows   |
//   19 double exclamation  !        22 bar, 29 left-right  -
//   28 right angle         L
//   accented letters 128-165, the ordinals 166-167 and 230 micro: the
//   plain letter (Ç C, é e, ñ n, ª a, µ u); 155 cent c, 157 yen Y,
//   158 peseta P, 159 florin f
//   168 inverted question  ?        173 inverted exclamation !
//   169 170 not signs      -        174 175 guillemets     < >
//   176-178 shades, 219-223 blocks, 254 square             #
//   179 186 vertical lines |        196 horizontal line    -
//   205 double horizontal  =        217 lower-right corner '
//   every other box-drawing piece (corners, tees, crosses) +
//   240 identical =, 241 plus-minus +, 242 >=  >, 243 <=  <,
//   246 division /, 247 almost equal ~, 249 250 dots ., 253 squared 2
//   everything else        ?
//
// So the Enter sign 17 196 217 reads "<-'".
constexpr std::array<char, 256> asciiOfCode = [] {
    std::array<char, 256> table{};
    table.fill('?');
    for (int code = 32; code <= 126; ++code) table[code] = static_cast<char>(code);
    table[0] = ' ';
    table[255] = ' ';
    struct StandIn {
        int code;
        char character;
    };
    constexpr StandIn controls[] = {
        {7, '*'},  {8, '#'},  {9, 'o'},  {10, '#'}, {16, '>'}, {17, '<'}, {18, '|'}, {19, '!'}, {22, '-'},
        {23, '|'}, {24, '^'}, {25, 'v'}, {26, '>'}, {27, '<'}, {28, 'L'}, {29, '-'}, {30, '^'}, {31, 'v'},
    };
    for (StandIn standIn : controls) table[standIn.code] = standIn.character;
    const char* letters = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";
    for (int code = 128; code <= 167; ++code) table[code] = letters[code - 128];
    table[156] = '?';  // pound sign: no fair letter for it
    table[168] = '?';
    table[169] = '-';
    table[170] = '-';
    table[171] = '?';
    table[172] = '?';
    table[173] = '!';
    table[174] = '<';
    table[175] = '>';
    for (int code = 176; code <= 178; ++code) table[code] = '#';
    for (int code = 179; code <= 218; ++code) table[code] = '+';
    table[179] = '|';
    table[186] = '|';
    table[196] = '-';
    table[205] = '=';
    table[217] = '\'';
    for (int code = 219; code <= 223; ++code) table[code] = '#';
    table[230] = 'u';
    table[240] = '=';
    table[241] = '+';
    table[242] = '>';
    table[243] = '<';
    table[246] = '/';
    table[247] = '~';
    table[248] = 'o';
    table[249] = '.';
    table[250] = '.';
    table[253] = '2';
    table[254] = '#';
    return table;
}();

struct Utf8Glyph {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

constexpr Utf8Glyph encodeGlyph(char16_t character) {
    Utf8Glyph glyph;
    if (character < 0x80) {
        glyph.bytes[0] = static_cast<char>(character);
        glyph.length = 1;
    } else if (character < 0x800) {
        glyph.bytes[0] = static_cast<char>(0xC0 | (character >> 6));
        glyph.bytes[1] = static_cast<char>(0x80 | (character & 0x3F));
        glyph.length = 2;
    } else {
        glyph.bytes[0] = static_cast<char>(0xE0 | (character >> 12));
        glyph.bytes[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        glyph.bytes[2] = static_cast<char>(0x80 | (character & 0x3F));
        glyph.length = 3;
    }
    return glyph;
}

// The UTF-8 of every glyph, worked out at compile time: the terminal output
// copies these bytes for every cell it draws.
constexpr std::array<Utf8Glyph, 256> utf8OfCode = [] {
    std::array<Utf8Glyph, 256> table{};
    for (int code = 0; code < 256; ++code) table[code] = encodeGlyph(unicodeOfCode[code]);
    return table;
}();

}  // namespace

char32_t cp437Unicode(std::uint8_t code) { return unicodeOfCode[code]; }

std::string_view cp437Utf8(std::uint8_t code) {
    const Utf8Glyph& glyph = utf8OfCode[code];
    return {glyph.bytes.data(), glyph.length};
}

char cp437Ascii(std::uint8_t code) { return asciiOfCode[code]; }

std::optional<std::uint8_t> cp437FromUnicode(char32_t character) {
    // Code 0 is skipped: it shares its blank with 32.
    for (int code = 1; code < 256; ++code)
        if (unicodeOfCode[code] == character) return static_cast<std::uint8_t>(code);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

bool localeNameIsUtf8(std::string_view name) {
    std::size_t point = name.find('.');
    std::string_view codeset = point == std::string_view::npos ? name : name.substr(point + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (c != b[i]) return false;
        }
        return true;
    };
    return same(codeset, "utf-8") || same(codeset, "utf8");
}

}  // namespace keylark
