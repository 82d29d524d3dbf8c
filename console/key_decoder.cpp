#include "console/key_decoder.hpp"

#include <algorithm>

namespace keylark {

namespace {

// Key strings many terminals send whatever their terminfo entry says: the
// SS3 and CSI forms of F1-F4 (xterm, VT100, rxvt, PuTTY), the CSI forms of
// F5-F10, both forms of the cursor keys, and the Linux console's F1-F5.
const std::vector<KeyString>& alternateKeyStrings() {
    // clang-format off
    static const std::vector<KeyString> alternates = {
        // SS3 F1-F4 (xterm, VT100, PuTTY)
        {"\x1bOP", scanF1},
        {"\x1bOQ", scanF1 + 1},
        {"\x1bOR", scanF1 + 2},
        {"\x1bOS", scanF1 + 3},
        // CSI F1-F4 (rxvt, older xterm)
        {"\x1b[11~", scanF1},
        {"\x1b[12~", scanF1 + 1},
        {"\x1b[13~", scanF1 + 2},
        {"\x1b[14~", scanF1 + 3},
        // CSI F1-F4 without and with a parameter
        {"\x1b[P", scanF1},
        {"\x1b[Q", scanF1 + 1},
        {"\x1b[R", scanF1 + 2},
        {"\x1b[S", scanF1 + 3},
        {"\x1b[1P", scanF1},
        {"\x1b[1Q", scanF1 + 1},
        {"\x1b[1R", scanF1 + 2},
        {"\x1b[1S", scanF1 + 3},
        // CSI F5-F10
        {"\x1b[15~", scanF1 + 4},
        {"\x1b[17~", scanF1 + 5},
        {"\x1b[18~", scanF1 + 6},
        {"\x1b[19~", scanF1 + 7},
        {"\x1b[20~", scanF1 + 8},
        {"\x1b[21~", scanF1 + 9},
        // the cursor keys, CSI and SS3
        {"\x1b[A", scanUp},
        {"\x1b[B", scanDown},
        {"\x1b[D", scanLeft},
        {"\x1b[C", scanRight},
        {"\x1bOA", scanUp},
        {"\x1bOB", scanDown},
        {"\x1bOD", scanLeft},
        {"\x1bOC", scanRight},
        // the Linux console's F1-F5
        {"\x1b[[A", scanF1},
        {"\x1b[[B", scanF1 + 1},
        {"\x1b[[C", scanF1 + 2},
        {"\x1b[[D", scanF1 + 3},
        {"\x1b[[E", scanF1 + 4},
    };
    // clang-format on
    return alternates;
}

// The application keypad of VT100, xterm, screen and tmux: while keypad
// transmit is on, each key of the numeric keypad sends ESC O (ESC ? on a
// VT52) and a letter of its own.
struct KeypadLetter {
    char letter;
    std::uint8_t character;
};
constexpr KeypadLetter applicationKeypad[] = {
    {'M', enterCode}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'}, {'q', '1'},
    {'r', '2'},       {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'X', '='},
};

// The character an application keypad string types; 0 when the bytes are
// not one.
std::uint8_t applicationKeypadCharacter(const std::string& bytes) {
    if (bytes.size() != 3 || bytes[0] != '\x1b' || (bytes[1] != 'O' && bytes[1] != '?')) return 0;
    for (const KeypadLetter& key : applicationKeypad)
        if (key.letter == bytes[2]) return key.character;
    return 0;
}

bool startsWithEscape(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1b'; }

// The key a string of the table stands for.
KeyText tableKey(const KeyString& keyString) {
    return keyString.character != 0 ? KeyText::character(keyString.character) : KeyText::extended(keyString.scanCode);
}

// The scan code given to every key the decoder does not know (Ctrl-F1,
// Home, Insert and the like): never scanF1, so no unknown key is taken for F1.
constexpr std::uint8_t unknownScanCode = 0;
// PC keyboards report Ctrl-@ (the NUL byte) as the key 0, 3.
constexpr std::uint8_t scanNul = 3;
// A run of parameter bytes longer than this is no key any terminal sends.
constexpr std::size_t longestSequence = 32;
// ESC [ M and its three bytes.
constexpr std::size_t mouseReportLength = 6;
// The most of an OSC, DCS, SOS, APC or PM string held back at a time.
constexpr std::size_t longestControlString = 1024;

constexpr std::uint8_t bellCode = 7;

constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t lineFeed = 10;

// One key found at the front of the pending bytes, or the news that the
// bytes there are the start of a key still arriving.
struct Scan {
    bool complete = false;
    std::size_t length = 0;
    KeyText key;
    bool insideString = false;  // the key leaves a control string still open
};

Scan completeScan(std::size_t length, KeyText key) { return {true, length, key}; }
Scan incompleteScan() { return {}; }

bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }
bool isParameterByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3f; }
bool isContinuationByte(std::uint8_t byte) { return (byte & 0xc0) == 0x80; }

// Looks up the table of key strings for the bytes from start on. Reports
// the longest string matched and whether the bytes could still grow into a
// longer one.
struct TableMatch {
    std::size_t length = 0;
    KeyText key;
    bool couldGrow = false;
};

TableMatch matchKeyStrings(const KeyDecoder& decoder, std::size_t start) {
    TableMatch match;
    std::size_t available = decoder.pending.size() - start;
    auto from = decoder.pending.begin() + static_cast<std::ptrdiff_t>(start);
    for (const KeyString& keyString : decoder.keyStrings) {
        const std::string& bytes = keyString.bytes;
        std::size_t compared = std::min(bytes.size(), available);
        bool same = std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(compared), from,
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
        if (!same) continue;
        if (bytes.size() > available)
            match.couldGrow = true;
        else if (bytes.size() > match.length)
            match = {bytes.size(), tableKey(keyString), match.couldGrow};
    }
    return match;
}

// When the pending byte at index arrived.
std::int64_t arrivalMicros(const KeyDecoder& decoder, std::size_t index) {
    std::uint64_t count = decoder.decodedCount + index;
    for (const ByteArrival& arrival : decoder.arrivals)
        if (arrival.endCount > count) return arrival.micros;
    return decoder.lastArrivalMicros;
}

// A UTF-8 character at start, delivered as one key with its lead byte as the
// code. A lead byte not followed by its continuation bytes (a Latin-1
// terminal, say) is a key on its own once another byte or the wait shows
// that no more are coming.
Scan scanMultiByte(const KeyDecoder& decoder, std::size_t start, bool expired) {
    const auto& pending = decoder.pending;
    std::uint8_t lead = pending[start];
    std::size_t expected = lead >= 0xc2 && lead <= 0xdf ? 2
        : lead >= 0xe0 && lead <= 0xef                  ? 3
        : lead >= 0xf0 && lead <= 0xf4                  ? 4
                                                        : 1;
    std::size_t available = pending.size() - start;
    std::size_t length = 1;
    while (length < expected && length < available && isContinuationByte(pending[start + length])) ++length;
    if (length < expected && length == available && !expired) return incompleteScan();
    return completeScan(length, KeyText::character(lead));
}

// A CSI or SS3 sequence at start (ESC [ or ESC O), as one unknown key.
Scan scanControlSequence(const KeyDecoder& decoder, std::size_t start, bool expired) {
    const auto& pending = decoder.pending;
    std::size_t available = pending.size() - start;
    const KeyText unknown = KeyText::extended(unknownScanCode);
    bool csi = pending[start + 1] == '[';
    // The Linux console's ESC [ [ and one letter.
    if (csi && available > 2 && pending[start + 2] == '[') {
        if (available == 3) return expired ? completeScan(3, unknown) : incompleteScan();
        return completeScan(isFinalByte(pending[start + 3]) ? 4 : 3, unknown);
    }
    // An X10 mouse report: ESC [ M, then button, column and row as one byte
    // each, whatever their values.
    if (csi && available > 2 && pending[start + 2] == 'M') {
        if (available >= mouseReportLength) return completeScan(mouseReportLength, unknown);
        return expired ? completeScan(available, unknown) : incompleteScan();
    }
    std::size_t length = 2;
    while (length < available && isParameterByte(pending[start + length])) ++length;
    if (length == available) {
        if (length > longestSequence || expired) return completeScan(length, unknown);
        return incompleteScan();
    }
    if (isFinalByte(pending[start + length])) return completeScan(length + 1, unknown);
    // Broken off by a byte no sequence holds: that byte is a key of its own.
    return completeScan(length, unknown);
}

// The body of an OSC, DCS, SOS, APC or PM string from bodyStart, swallowed with
// the key that begins at start up to its BEL or ST. An ESC that does not
// begin the ST breaks the string off and is a key of its own. A string still
// open after longestControlString bytes is swallowed as far as it came, and
// the decoder goes on swallowing it; one left open for the escape wait is
// given up.
Scan scanControlString(const KeyDecoder& decoder, std::size_t start, std::size_t bodyStart, bool expired) {
    const auto& pending = decoder.pending;
    const KeyText unknown = KeyText::extended(unknownScanCode);
    for (std::size_t at = bodyStart; at < pending.size(); ++at) {
        if (pending[at] == bellCode) return completeScan(at + 1 - start, unknown);
        if (pending[at] != escapeCode) continue;
        if (at + 1 == pending.size()) break;
        if (pending[at + 1] == '\\') return completeScan(at + 2 - start, unknown);
        return completeScan(at - start, unknown);
    }
    std::size_t length = pending.size() - start;
    if (expired) return completeScan(length, unknown);
    if (length > longestControlString) return {true, length, unknown, true};
    return incompleteScan();
}

// An escape sequence at start. Known strings give their key (a scan code,
// or the character of a keypad key); every other sequence a terminal sends
// is swallowed whole as one unknown key, so that none of its bytes is typed:
// - ESC with a character at once (an Alt chord, as Alt-x or Alt-[ send it);
// - CSI and SS3 sequences (ESC [ or ESC O, parameter bytes, a final byte),
//   and the Linux console's ESC [ [ and one letter;
// - X10 mouse reports, ESC [ M and three bytes, which a program before this
//   one may have left switched on;
// - OSC, DCS, SOS, APC and PM strings (ESC ], ESC P, ESC X, ESC _, ESC ^)
//   up to their BEL or ST (ESC \).
// ESC stays ESC on its own when nothing follows within escapeWaitMicros, when
// the byte after it came only after that wait (ESC typed just before a letter
// while the program was busy), and when that byte is no character (ESC ESC,
// ESC Enter); the byte after it is then a key of its own.
//
// When the rest has not come within the wait (expired), a sequence cut off
// part way is swallowed with what came of it.
Scan scanEscape(const KeyDecoder& decoder, std::size_t start, bool expired) {
    const auto& pending = decoder.pending;
    std::size_t available = pending.size() - start;
    const KeyText lone = KeyText::character(escapeCode);
    if (available == 1) return expired ? completeScan(1, lone) : incompleteScan();
    std::uint8_t next = pending[start + 1];
    bool cameLater = arrivalMicros(decoder, start + 1) - arrivalMicros(decoder, start) >= escapeWaitMicros;
    if (cameLater || next < 0x20 || next == 0x7f) return completeScan(1, lone);

    TableMatch match = matchKeyStrings(decoder, start);
    if (match.couldGrow && !expired) return incompleteScan();
    if (match.length > 0) return completeScan(match.length, match.key);

    const KeyText unknown = KeyText::extended(unknownScanCode);
    switch (next) {
    case '[':
    case 'O': return scanControlSequence(decoder, start, expired);
    case ']':
    case 'P':
    case 'X':
    case '_':
    case '^': return scanControlString(decoder, start, start + 2, expired);
    default: break;
    }
    if (next < 0x80) return completeScan(2, unknown);
    // Alt with a character of several bytes.
    Scan character = scanMultiByte(decoder, start + 1, expired);
    if (!character.complete) return character;
    return completeScan(1 + character.length, unknown);
}

// A key that is a single byte. DEL and Ctrl-H are both Backspace. A line
// feed is Ctrl-J, not Enter: only one right after a CR goes with that Enter.
Scan scanSingleByte(std::uint8_t byte) {
    if (byte == 127) return completeScan(1, KeyText::character(8));
    if (byte == 0) return completeScan(1, KeyText::extended(scanNul));
    return completeScan(1, KeyText::character(byte));
}

Scan scanKey(const KeyDecoder& decoder, std::size_t start, bool expired) {
    if (decoder.inControlString) {
        Scan rest = scanControlString(decoder, start, start, expired);
        // An ESC at once breaks the string off; it is scanned as a key.
        if (!rest.complete || rest.length > 0) return rest;
    }
    std::uint8_t first = decoder.pending[start];
    if (first == escapeCode) return scanEscape(decoder, start, expired);
    if (first >= 0x80) return scanMultiByte(decoder, start, expired);
    return scanSingleByte(first);
}

// A line feed right after a CR is the second half of one Enter (CR LF).
std::size_t skippedLineFeed(const KeyDecoder& decoder) {
    return decoder.afterCarriageReturn && !decoder.pending.empty() && decoder.pending.front() == lineFeed ? 1 : 0;
}

// Takes count bytes off the front of the pending ones, with the arrival
// times no pending byte needs any more.
void dropPending(KeyDecoder& decoder, std::size_t count) {
    decoder.pending.erase(decoder.pending.begin(), decoder.pending.begin() + static_cast<std::ptrdiff_t>(count));
    decoder.decodedCount += count;
    while (!decoder.arrivals.empty() && decoder.arrivals.front().endCount <= decoder.decodedCount)
        decoder.arrivals.pop_front();
}

}  // namespace

void setKeyStrings(KeyDecoder& decoder, const std::vector<KeyString>& terminalKeys) {
    std::vector<KeyString>& table = decoder.keyStrings;
    table.clear();
    auto inTable = [&table](const std::string& bytes) {
        return std::any_of(table.begin(), table.end(),
                           [&bytes](const KeyString& known) { return known.bytes == bytes; });
    };
    for (const KeyString& keyString : terminalKeys)
        if (startsWithEscape(keyString.bytes) && keyString.character == 0) table.push_back(keyString);
    // A keypad key that sends what one of those keys sends is that key: on
    // some terminals the keypad's 7 is Home, and ka1 says so.
    for (const KeyString& keyString : terminalKeys) {
        if (!startsWithEscape(keyString.bytes) || keyString.character == 0 || inTable(keyString.bytes)) continue;
        KeyString keypadKey = keyString;
        // The application keypad's letter names the key, whatever the entry
        // calls it: a vt100's ka1 is its 1, an xterm's its 7.
        if (std::uint8_t character = applicationKeypadCharacter(keyString.bytes)) keypadKey.character = character;
        table.push_back(keypadKey);
    }
    const auto& alternates = alternateKeyStrings();
    table.insert(table.end(), alternates.begin(), alternates.end());
    for (const KeypadLetter& key : applicationKeypad) table.push_back({{'\x1b', 'O', key.letter}, 0, key.character});
}

void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMicros) {
    if (bytes.empty()) return;
    // A control string left open for the escape wait has been given up.
    if (nowMicros - decoder.lastArrivalMicros >= escapeWaitMicros) decoder.inControlString = false;
    decoder.pending.insert(decoder.pending.end(), bytes.begin(), bytes.end());
    std::uint64_t endCount = decoder.decodedCount + decoder.pending.size();
    if (!decoder.arrivals.empty() && decoder.arrivals.back().micros == nowMicros)
        decoder.arrivals.back().endCount = endCount;
    else
        decoder.arrivals.push_back({endCount, nowMicros});
    decoder.lastArrivalMicros = nowMicros;
}

KeyText decodeKey(KeyDecoder& decoder, std::int64_t nowMicros) {
    if (skippedLineFeed(decoder) != 0) {
        dropPending(decoder, 1);
        decoder.afterCarriageReturn = false;
    }
    if (decoder.pending.empty()) return {};
    bool expired = nowMicros - decoder.lastArrivalMicros >= escapeWaitMicros;
    Scan scan = scanKey(decoder, 0, expired);
    if (!scan.complete) return {};
    decoder.afterCarriageReturn = scan.length == 1 && decoder.pending.front() == carriageReturn;
    decoder.inControlString = scan.insideString;
    dropPending(decoder, scan.length);
    return scan.key;
}

std::optional<std::int64_t> decoderDeadline(const KeyDecoder& decoder) {
    std::size_t start = skippedLineFeed(decoder);
    if (start >= decoder.pending.size()) return std::nullopt;
    if (scanKey(decoder, start, false).complete) return decoder.lastArrivalMicros;
    return decoder.lastArrivalMicros + escapeWaitMicros;
}

}  // namespace keylark
