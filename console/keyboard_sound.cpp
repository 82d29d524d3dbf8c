#include "console/keyboard_sound.hpp"

#include <algorithm>
#include <cctype>

#include "console/console.hpp"

namespace keylark {

namespace {

// Key strings many terminals send whatever their terminfo entry says: the
// SS3 and CSI forms of F1-F4 (xterm, VT100, rxvt, PuTTY), the CSI forms of
// F5-F10, both forms of the cursor keys, and the Linux console's F1-F5.
const std::vector<KeyString>& alternateKeyStrings() {
    static const std::vector<KeyString> alternates = {
        {"\x1bOP", 59},   {"\x1bOQ", 60},   {"\x1bOR", 61},   {"\x1bOS", 62},
        {"\x1b[11~", 59}, {"\x1b[12~", 60}, {"\x1b[13~", 61}, {"\x1b[14~", 62},
        {"\x1b[P", 59},   {"\x1b[Q", 60},   {"\x1b[R", 61},   {"\x1b[S", 62},
        {"\x1b[1P", 59},  {"\x1b[1Q", 60},  {"\x1b[1R", 61},  {"\x1b[1S", 62},
        {"\x1b[15~", 63}, {"\x1b[17~", 64}, {"\x1b[18~", 65}, {"\x1b[19~", 66},
        {"\x1b[20~", 67}, {"\x1b[21~", 68},
        {"\x1b[A", scanUp}, {"\x1b[B", scanDown}, {"\x1b[D", scanLeft}, {"\x1b[C", scanRight},
        {"\x1bOA", scanUp}, {"\x1bOB", scanDown}, {"\x1bOD", scanLeft}, {"\x1bOC", scanRight},
        {"\x1b[[A", 59},  {"\x1b[[B", 60},  {"\x1b[[C", 61},  {"\x1b[[D", 62},  {"\x1b[[E", 63},
    };
    return alternates;
}

// The scan code given to every key the decoder does not know (Ctrl-F1,
// Home, Insert and the like): never 59, so no unknown key is taken for F1.
constexpr std::uint8_t unknownScanCode = 0;
// PC keyboards report Ctrl-@ (the NUL byte) as the key 0, 3.
constexpr std::uint8_t scanNul = 3;
// A run of parameter bytes longer than this is no key any terminal sends.
constexpr std::size_t longestSequence = 32;

constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t lineFeed = 10;

// One key found at the front of the pending bytes, or the news that the
// bytes there are the start of a key still arriving.
struct Scan {
    bool complete = false;
    std::size_t length = 0;
    KeyText key;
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
    std::uint8_t scanCode = 0;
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
            match = {bytes.size(), keyString.scanCode, match.couldGrow};
    }
    return match;
}

// An escape sequence at start. Known strings give their scan code; any other
// whole CSI or SS3 sequence (ESC [ or ESC O, parameter bytes, a final byte)
// is swallowed whole as one unknown key, so that none of its bytes is typed.
// ESC followed by anything else is ESC on its own, and the byte after it is
// a key of its own (ESC typed just before a letter while the program was
// busy must still reach it as ESC).
//
// When the rest has not come within escapeWaitMicros (expired), ESC alone,
// ESC [ and ESC O are given up as a lone ESC, the [ or O then arriving as
// typed characters, as Alt-[ and Alt-Shift-O send them; a sequence cut off
// after its parameters is swallowed as one unknown key.
Scan scanEscape(const KeyDecoder& decoder, std::size_t start, bool expired) {
    const auto& pending = decoder.pending;
    std::size_t available = pending.size() - start;
    TableMatch match = matchKeyStrings(decoder, start);
    if (match.couldGrow && !expired) return incompleteScan();
    if (match.length > 0) return completeScan(match.length, KeyText::extended(match.scanCode));

    const KeyText lone = KeyText::character(escapeCode);
    const KeyText unknown = KeyText::extended(unknownScanCode);
    if (available == 1) return expired ? completeScan(1, lone) : incompleteScan();
    std::uint8_t introducer = pending[start + 1];
    if (introducer != '[' && introducer != 'O') return completeScan(1, lone);

    // The Linux console's ESC [ [ and one letter.
    if (introducer == '[' && available > 2 && pending[start + 2] == '[') {
        if (available == 3) return expired ? completeScan(3, unknown) : incompleteScan();
        return completeScan(isFinalByte(pending[start + 3]) ? 4 : 3, unknown);
    }
    std::size_t length = 2;
    while (length < available && isParameterByte(pending[start + length])) ++length;
    if (length == available) {
        if (length > longestSequence) return completeScan(length, unknown);
        if (!expired) return incompleteScan();
        return length == 2 ? completeScan(1, lone) : completeScan(length, unknown);
    }
    if (isFinalByte(pending[start + length])) return completeScan(length + 1, unknown);
    // Broken off by a byte no sequence holds: that byte is a key of its own.
    return length == 2 ? completeScan(1, lone) : completeScan(length, unknown);
}

// A UTF-8 character at start, delivered as one key with its lead byte as the
// code. A lead byte not followed by its continuation bytes (a Latin-1
// terminal, say) is a key on its own once another byte or the wait shows
// that no more are coming.
Scan scanMultiByte(const KeyDecoder& decoder, std::size_t start, bool expired) {
    const auto& pending = decoder.pending;
    std::uint8_t lead = pending[start];
    std::size_t expected = lead >= 0xc2 && lead <= 0xdf   ? 2
                           : lead >= 0xe0 && lead <= 0xef ? 3
                           : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                          : 1;
    std::size_t available = pending.size() - start;
    std::size_t length = 1;
    while (length < expected && length < available && isContinuationByte(pending[start + length])) ++length;
    if (length < expected && length == available && !expired) return incompleteScan();
    return completeScan(length, KeyText::character(lead));
}

// A key that is a single byte. DEL and Ctrl-H are both Backspace; a line
// feed is Enter, for terminals that send it in place of CR.
Scan scanSingleByte(std::uint8_t byte) {
    if (byte == 127) return completeScan(1, KeyText::character(8));
    if (byte == lineFeed) return completeScan(1, KeyText::character(enterCode));
    if (byte == 0) return completeScan(1, KeyText::extended(scanNul));
    return completeScan(1, KeyText::character(byte));
}

Scan scanKey(const KeyDecoder& decoder, std::size_t start, bool expired) {
    std::uint8_t first = decoder.pending[start];
    if (first == escapeCode) return scanEscape(decoder, start, expired);
    if (first >= 0x80) return scanMultiByte(decoder, start, expired);
    return scanSingleByte(first);
}

// A line feed right after a CR is the second half of one Enter (CR LF).
std::size_t skippedLineFeed(const KeyDecoder& decoder) {
    return decoder.afterCarriageReturn && !decoder.pending.empty() && decoder.pending.front() == lineFeed ? 1 : 0;
}

}  // namespace

void setKeyStrings(KeyDecoder& decoder, const std::vector<KeyString>& terminalKeys) {
    decoder.keyStrings.clear();
    for (const KeyString& keyString : terminalKeys)
        if (keyString.bytes.size() >= 2 && keyString.bytes[0] == '\x1b') decoder.keyStrings.push_back(keyString);
    const auto& alternates = alternateKeyStrings();
    decoder.keyStrings.insert(decoder.keyStrings.end(), alternates.begin(), alternates.end());
}

void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMicros) {
    if (bytes.empty()) return;
    decoder.pending.insert(decoder.pending.end(), bytes.begin(), bytes.end());
    decoder.lastArrivalMicros = nowMicros;
}

KeyText decodeKey(KeyDecoder& decoder, std::int64_t nowMicros) {
    if (skippedLineFeed(decoder) != 0) {
        decoder.pending.pop_front();
        decoder.afterCarriageReturn = false;
    }
    if (decoder.pending.empty()) return {};
    bool expired = nowMicros - decoder.lastArrivalMicros >= escapeWaitMicros;
    Scan scan = scanKey(decoder, 0, expired);
    if (!scan.complete) return {};
    decoder.afterCarriageReturn = scan.length == 1 && decoder.pending.front() == carriageReturn;
    decoder.pending.erase(decoder.pending.begin(), decoder.pending.begin() + static_cast<std::ptrdiff_t>(scan.length));
    return scan.key;
}

std::optional<std::int64_t> decoderDeadline(const KeyDecoder& decoder) {
    std::size_t start = skippedLineFeed(decoder);
    if (start >= decoder.pending.size()) return std::nullopt;
    if (scanKey(decoder, start, false).complete) return decoder.lastArrivalMicros;
    return decoder.lastArrivalMicros + escapeWaitMicros;
}

// The player tick is 2048 periods of the PC timer's 1193182 Hz clock. The
// reading is split into whole 2048-second spans so that the products stay
// far inside 64 bits for any uptime.
namespace {
constexpr std::int64_t timerHz = 1'193'182;
constexpr std::int64_t spanMicros = 2048LL * 1'000'000;  // exactly timerHz ticks
}  // namespace

std::int64_t playerTicks(std::int64_t micros) {
    std::int64_t spans = micros / spanMicros;
    std::int64_t rest = micros % spanMicros;
    return spans * timerHz + rest * timerHz / spanMicros;
}

std::int64_t tickStartMicros(std::int64_t tick) {
    std::int64_t spans = tick / timerHz;
    std::int64_t rest = tick % timerHz;
    return spans * spanMicros + (rest * spanMicros + timerHz - 1) / timerHz;
}

int noteFrequency(int note) {
    static constexpr int topOctaveHz[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                            5920, 6272, 6645, 7040, 7459, 7902};
    if (note < 1 || note > 84) throw FatalError(illegalFunctionCall);
    int octave = (note - 1) / 12;
    int shift = 6 - octave;
    int hz = topOctaveHz[(note - 1) % 12];
    return shift == 0 ? hz : (hz + (1 << (shift - 1))) >> shift;
}

namespace {

std::size_t queueCapacity(const NotePlayer& player) {
    return player.background ? backgroundQueueCapacity : foregroundQueueCapacity;
}

// Makes the tone output sound what the player plays, touching it only when
// that changes: a beep queued behind a beep is one unbroken tone.
void switchTone(Console& console) {
    NotePlayer& player = console.player;
    int wantedHz = player.playing ? player.playing->toneHz : 0;
    if (wantedHz == player.soundingHz) return;
    if (wantedHz == 0) {
        if (console.platform.stopTone) console.platform.stopTone();
    } else if (console.platform.startTone) {
        console.platform.startTone(wantedHz);
    }
    player.soundingHz = wantedHz;
    player.toneOn = wantedHz != 0;
}

// Cuts off the sounding entry and drops every waiting one.
void stopSound(Console& console) {
    console.player.playing.reset();
    console.player.noteQueue.clear();
    switchTone(console);
}

// Reads every byte the keyboard has waiting into the decoder. A break
// request (Ctrl-C) among them silences the player and cancels a function-key
// text at once; the byte 3 itself stays in line and reaches a later poll.
// Returns whether a break request came.
bool takeWaitingInput(Console& console) {
    bool sawBreak = false;
    char buffer[256];
    while (std::size_t count = console.platform.readInput(buffer, sizeof buffer)) {
        std::string_view bytes(buffer, count);
        if (bytes.find(static_cast<char>(breakCode)) != std::string_view::npos) {
            sawBreak = true;
            stopSound(console);
            console.functionKeys.delivering.clear();
        }
        feedBytes(console.keys, bytes, console.platform.monotonicMicros());
    }
    return sawBreak;
}

// A busy wait on the program thread until done() holds, sleeping until the
// player's next change or a key. Keys typed meanwhile are kept for later
// polls. A break request stops the sound, which ends any wait for the player
// to fall silent; when breakEnds is set it ends the program instead.
template <typename Done>
void waitForPlayer(Console& console, Done done, bool breakEnds) {
    bool presented = false;
    for (;;) {
        updatePlayer(console);
        if (done()) return;
        if (!presented) {
            // The screen should not lag behind while the program is held.
            presentScreen(console);
            presented = true;
        }
        if (takeWaitingInput(console) && breakEnds) breakStop(console);
        updatePlayer(console);
        if (done()) return;
        std::int64_t now = console.platform.monotonicMicros();
        std::int64_t timeout = 1'000;
        if (auto deadline = playerDeadline(console)) timeout = std::max<std::int64_t>(*deadline - now, 0);
        sleepForInput(console, timeout);
    }
}

// Queues one entry under the waiting rules of the background setting and
// starts it at once when nothing sounds.
void queueEntry(Console& console, NoteEntry entry) {
    NotePlayer& player = console.player;
    if (!player.background)
        waitForPlayer(console, [&] { return !player.playing && player.noteQueue.empty(); }, false);
    waitForPlayer(console, [&] { return player.noteQueue.size() < queueCapacity(player); }, true);
    player.noteQueue.push_back(entry);
    if (!player.playing) {
        player.playing = player.noteQueue.front();
        player.noteQueue.pop_front();
        player.playingEndTick = playerTicks(console.platform.monotonicMicros()) + player.playing->ticks;
        switchTone(console);
    }
}

NoteEntry makeEntry(int ticks, int toneHz) { return {static_cast<std::uint16_t>(ticks), toneHz}; }

// Note 1-84, or a silence for 0, at the default length, tempo and
// articulation; the part of a note that does not sound is a silence entry.
void queueNote(Console& console, int note) {
    if (note < 0 || note > 84) throw FatalError(illegalFunctionCall);
    const NotePlayer& player = console.player;
    int duration = 139264 / (player.tempo * player.defaultLength);
    if (duration == 0) return;
    if (note == 0) {
        queueEntry(console, makeEntry(duration, 0));
        return;
    }
    int toneHz = noteFrequency(note);
    bool staccato = player.articulation == Articulation::Staccato;
    int sounding = staccato ? duration * 3 / 4 : duration * 7 / 8;
    int silent = staccato ? duration / 4 : duration / 8;
    queueEntry(console, makeEntry(std::max(1, sounding), toneHz));
    if (silent != 0) queueEntry(console, makeEntry(silent, 0));
}

// Reading a music command text: blanks and ';' are skipped wherever they
// stand, letters may be in either case.
struct MusicReader {
    std::string_view text;
    std::size_t position = 0;
};

void skipSeparators(MusicReader& reader) {
    while (reader.position < reader.text.size() &&
           (reader.text[reader.position] == ' ' || reader.text[reader.position] == ';'))
        ++reader.position;
}

std::optional<char> nextCommandLetter(MusicReader& reader) {
    skipSeparators(reader);
    if (reader.position == reader.text.size()) return std::nullopt;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(reader.text[reader.position++])));
}

// The required decimal argument of a command, within low-high.
int commandNumber(MusicReader& reader, int low, int high) {
    skipSeparators(reader);
    std::size_t digits = 0;
    int value = 0;
    while (reader.position < reader.text.size() && std::isdigit(static_cast<unsigned char>(reader.text[reader.position]))) {
        value = std::min(value * 10 + (reader.text[reader.position] - '0'), 100'000);
        ++reader.position;
        ++digits;
    }
    if (digits == 0 || value < low || value > high) throw FatalError(illegalFunctionCall);
    return value;
}

}  // namespace

void updatePlayer(Console& console) {
    NotePlayer& player = console.player;
    if (!player.playing) return;
    std::int64_t nowTick = playerTicks(console.platform.monotonicMicros());
    // Each next entry starts on the tick its predecessor ended, however late
    // this update runs.
    while (player.playing && player.playingEndTick <= nowTick) {
        if (player.noteQueue.empty()) {
            player.playing.reset();
        } else {
            player.playing = player.noteQueue.front();
            player.noteQueue.pop_front();
            player.playingEndTick += player.playing->ticks;
        }
    }
    switchTone(console);
}

std::optional<std::int64_t> playerDeadline(const Console& console) {
    if (!console.player.playing) return std::nullopt;
    return tickStartMicros(console.player.playingEndTick);
}

KeyText pollKey(Console& console) {
    presentScreen(console);
    updatePlayer(console);
    takeWaitingInput(console);
    FunctionKeys& functionKeys = console.functionKeys;
    if (functionKeys.delivering.empty()) {
        KeyText key = decodeKey(console.keys, console.platform.monotonicMicros());
        bool functionKey = key.length == 2 && key.codes[1] >= scanF1 && key.codes[1] < scanF1 + 10;
        if (!functionKey || functionKeys.texts[key.codes[1] - scanF1].empty()) return key;
        functionKeys.delivering = functionKeys.texts[key.codes[1] - scanF1];
    }
    auto next = static_cast<std::uint8_t>(functionKeys.delivering.front());
    functionKeys.delivering.erase(0, 1);
    return KeyText::character(next);
}

void setFunctionKeyText(Console& console, int key, std::string_view text) {
    if (key < 1 || key > 10) throw FatalError(illegalFunctionCall);
    console.functionKeys.texts[key - 1] = std::string(text.substr(0, 15));
    // The key line is hidden, so redrawing it blanks row 25. Writing text
    // there instead could scroll the screen.
    blankRow(console.screen, screenRows);
}

void hideKeyLine(Console& console) { console.functionKeys.keyLineShown = false; }

void beep(Console& console) { queueEntry(console, makeEntry(128, 800)); }

void playMusic(Console& console, std::string_view commands) {
    NotePlayer& player = console.player;
    MusicReader reader{commands};
    while (std::optional<char> command = nextCommandLetter(reader)) {
        switch (*command) {
            case 'M': {
                std::optional<char> mode = nextCommandLetter(reader);
                if (mode == 'B')
                    player.background = true;
                else if (mode == 'F')
                    player.background = false;
                else if (mode == 'S')
                    player.articulation = Articulation::Staccato;
                else if (mode == 'N')
                    player.articulation = Articulation::Normal;
                else
                    throw FatalError(illegalFunctionCall);
                break;
            }
            case 'L':
                player.defaultLength = commandNumber(reader, 1, 64);
                break;
            case 'N':
                queueNote(console, commandNumber(reader, 0, 84));
                break;
            default:
                throw FatalError(illegalFunctionCall);
        }
    }
}

void playNoteNumber(Console& console, int note) { queueNote(console, note); }

void endProgram(Console& console) {
    lineEnd(console.screen);
    std::vector<int> stillOpen = console.openFiles;
    for (int handle : stillOpen) closeConsoleFile(console, handle);
    stopSound(console);
    console.screen.cursorVisible = true;
    presentScreen(console);
    throw ProgramEnd{0};
}

void fatalStop(Console& console, std::string_view message) {
    lineEnd(console.screen);
    writeField(console.screen, message, true);
    endProgram(console);
}

void breakStop(Console& console) {
    lineEnd(console.screen);
    writeField(console.screen, "*Break*", false);
    endProgram(console);
}

}  // namespace keylark
