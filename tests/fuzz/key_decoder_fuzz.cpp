// Fuzzes the key decoder with bytes arriving in chunks at varying times. In
// every mode each key out is a well-formed KeyText, decoderDeadline says
// exactly when decodeKey has a key to give, no byte comes out twice, and once
// time has passed every deadline nothing is left pending. Printable text
// must come out unchanged, and whole keys (key strings, characters, an Alt
// chord, a lone ESC), split anywhere and arriving within the escape wait,
// must come out as exactly their keys. What a terminal sends besides keys
// (Alt chords of any character, OSC, DCS, SOS, APC and PM strings, X10
// mouse reports), split the same way, must never come out as ESC or as a
// typed character.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.hpp"
#include "fakes/fake_devices.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace keylark;
using fuzz::check;
using fuzz::FuzzInput;

enum class Mode { AnyBytes, Printable, WholeKeys, Swallowed };
constexpr int modeCount = 4;

// One decodeKey at nowMicros, checked against the deadline asked just
// before it and for the form of the key.
KeyText decodeChecked(KeyDecoder& decoder, std::int64_t nowMicros) {
    const std::optional<std::int64_t> deadline = decoderDeadline(decoder);
    const KeyText key = decodeKey(decoder, nowMicros);
    const bool due = deadline && *deadline <= nowMicros;
    check(due != key.empty(), "decodeKey gives a key exactly when its deadline has come");
    check(key.length <= 2, "a key is empty, one character, or NUL and a scan code");
    if (key.length == 2) check(key.codes[0] == 0, "a two-byte key starts with NUL");
    return key;
}

// Polls at nowMicros until the decoder has nothing more to give then.
void pollAll(KeyDecoder& decoder, std::int64_t nowMicros, std::vector<KeyText>& keys) {
    for (std::size_t polls = decoder.pending.size() + 1; polls > 0; --polls) {
        KeyText key = decodeChecked(decoder, nowMicros);
        if (key.empty()) return;
        keys.push_back(key);
    }
    check(false, "every key takes at least one byte");
}

// Lets time run to each deadline in turn until nothing is pending.
void drain(KeyDecoder& decoder, std::int64_t& nowMicros, std::vector<KeyText>& keys) {
    for (std::size_t polls = decoder.pending.size() + 1; polls > 0; --polls) {
        std::optional<std::int64_t> deadline = decoderDeadline(decoder);
        if (!deadline) break;
        nowMicros = std::max(nowMicros, *deadline);
        keys.push_back(decodeChecked(decoder, nowMicros));
    }
    check(!decoderDeadline(decoder), "every deadline passes");
    check(decodeKey(decoder, nowMicros).empty(), "nothing is left to decode past the last deadline");
    check(decoder.pending.empty(), "past every deadline no byte stays pending");
}

// What the numeric keypad types: Enter, the digits and the operators.
constexpr std::string_view keypadCharacters = "\r0123456789*+,-./=";

// A key can only bring back a character that was typed: each single-byte key
// needs a byte of its own among those fed (Backspace is BS or DEL), or, for
// a character of the keypad, an ESC that began its key string.
void checkNoByteTwice(const std::string& fed, const std::vector<KeyText>& keys) {
    std::array<int, 256> bytesIn{};
    std::array<int, 256> keysOut{};
    for (char byte : fed) ++bytesIn[static_cast<std::uint8_t>(byte)];
    for (const KeyText& key : keys)
        if (key.length == 1) ++keysOut[key.codes[0]];
    bytesIn[8] += bytesIn[127];
    int fromKeyStrings = 0;
    for (int code = 0; code < 256; ++code) {
        if (keysOut[code] <= bytesIn[code]) continue;
        check(keypadCharacters.find(static_cast<char>(code)) != std::string_view::npos,
              "no typed byte comes out twice");
        fromKeyStrings += keysOut[code] - bytesIn[code];
    }
    check(fromKeyStrings + keysOut[escapeCode] <= bytesIn[escapeCode], "each keypad key takes an ESC of its own");
    check(keys.size() <= fed.size(), "no more keys than bytes");
}

// Any bytes (or only printable ones) in records of a header (chunk length,
// whether to poll before and after feeding), a time step of 0-63.75 ms in
// quarter milliseconds, and the chunk.
void fuzzChunks(FuzzInput& input, KeyDecoder& decoder, bool printable) {
    std::int64_t nowMicros = 0;
    std::string fed;
    std::vector<KeyText> keys;
    while (!input.empty()) {
        const std::uint8_t header = input.byte();
        nowMicros += 250 * std::int64_t{input.byte()};
        std::string chunk = input.text(header & 15);
        if (printable)
            for (char& byte : chunk) byte = static_cast<char>(32 + static_cast<std::uint8_t>(byte) % 95);
        if (header & 16) pollAll(decoder, nowMicros, keys);
        feedBytes(decoder, chunk, nowMicros);
        fed += chunk;
        if (header & 32) pollAll(decoder, nowMicros, keys);
    }
    drain(decoder, nowMicros, keys);
    checkNoByteTwice(fed, keys);
    if (!printable) return;
    std::string typed;
    for (const KeyText& key : keys) {
        check(key.length == 1, "a printable character is a one-byte key");
        typed += static_cast<char>(key.codes[0]);
    }
    check(typed == fed, "printable text comes out unchanged and in order");
}

// The key the decoder's table gives the bytes: its first entry for them, as
// the terminal's own strings come before the alternates and the keypad's.
KeyText tableKey(const KeyDecoder& decoder, const std::string& bytes) {
    for (const KeyString& keyString : decoder.keyStrings)
        if (keyString.bytes == bytes)
            return keyString.character != 0 ? KeyText::character(keyString.character)
                                            : KeyText::extended(keyString.scanCode);
    check(false, "the token is in the table");
    return {};
}

// A token of bytes and the keys it must come out as.
struct Token {
    std::string bytes;
    std::vector<KeyText> keys;
    bool quietAfter = false;  // the escape wait passes after it
};

const char* const utf8Characters[] = {"\xc3\xa9", "\xdf\xbf", "\xe2\x82\xac", "\xef\xbf\xbd", "\xf0\x9f\x98\x80"};

// The token a choice byte names: a key string of the table, a printable
// character, a UTF-8 character of two to four bytes, ESC with a letter (an
// Alt chord, one unknown key), a lone ESC followed by quiet, CR or CR LF.
Token tokenFor(const KeyDecoder& decoder, std::uint8_t choice) {
    const KeyText escape = KeyText::character(escapeCode);
    if (choice < decoder.keyStrings.size()) {
        const std::string& bytes = decoder.keyStrings[choice].bytes;
        return {bytes, {tableKey(decoder, bytes)}};
    }
    if (choice < 200) {
        const auto code = static_cast<std::uint8_t>(32 + choice % 95);
        return {std::string(1, static_cast<char>(code)), {KeyText::character(code)}};
    }
    if (choice < 220) {
        std::string bytes = utf8Characters[choice % 5];
        return {bytes, {KeyText::character(static_cast<std::uint8_t>(bytes[0]))}};
    }
    if (choice < 240) {
        const auto letter = static_cast<char>('a' + choice % 26);
        return {std::string{'\x1b', letter}, {KeyText::extended(0)}};
    }
    if (choice < 248) return {"\x1b", {escape}, true};
    return {choice % 2 ? "\r" : "\r\n", {KeyText::character(enterCode)}};
}

// Feeds the bytes of one token as the record after it says: the time step
// before it in half milliseconds (bits 1-7) and whether the reader polls as
// its parts arrive (bit 0), or is busy and lets tokens pile up; and where to
// split it with how long (under the escape wait) its second part takes.
// Returns whether the reader polls.
bool feedToken(FuzzInput& input, KeyDecoder& decoder, const std::string& bytes, std::int64_t& nowMicros,
               std::vector<KeyText>& keys) {
    const std::uint8_t step = input.byte();
    nowMicros += 500 * std::int64_t{step >> 1};
    const bool polling = (step & 1) != 0;
    const std::uint8_t split = input.byte();
    const std::int64_t gapMicros = split * (escapeWaitMicros - 1) / 255;
    const std::size_t firstPart = split % (bytes.size() + 1);
    feedBytes(decoder, bytes.substr(0, firstPart), nowMicros);
    if (polling) pollAll(decoder, nowMicros, keys);
    nowMicros += gapMicros;
    feedBytes(decoder, bytes.substr(firstPart), nowMicros);
    if (polling) pollAll(decoder, nowMicros, keys);
    return polling;
}

// Tokens in records of the choice and how it is fed. After a lone ESC the
// escape wait passes, with a poll only when the reader polls: a busy reader
// finds the next token's bytes behind the ESC, come after the wait.
void fuzzWholeKeys(FuzzInput& input, KeyDecoder& decoder) {
    std::int64_t nowMicros = 0;
    std::vector<KeyText> expected;
    std::vector<KeyText> keys;
    while (!input.empty()) {
        const Token token = tokenFor(decoder, input.byte());
        const bool polling = feedToken(input, decoder, token.bytes, nowMicros, keys);
        if (token.quietAfter) {
            nowMicros += escapeWaitMicros;
            if (polling) pollAll(decoder, nowMicros, keys);
        }
        expected.insert(expected.end(), token.keys.begin(), token.keys.end());
    }
    drain(decoder, nowMicros, keys);
    check(keys == expected, "whole keys come out as their keys, in order");
}

// A sequence the choice byte names, with its contents from the input: ESC
// and a printable character (Alt with it; [ O ] P X _ ^ included, which open
// sequences of their own), ESC and a UTF-8 character, an OSC, DCS, SOS, APC
// or PM string ended by BEL or ST, or an X10 mouse report of any three bytes.
std::string swallowedSequence(FuzzInput& input) {
    const std::uint8_t choice = input.byte();
    switch (choice % 4) {
    case 0: return {'\x1b', static_cast<char>(32 + input.byte() % 95)};
    case 1: return std::string("\x1b") + utf8Characters[choice / 4 % 5];
    case 2: {
        static constexpr char introducers[] = "]PX_^";
        std::string bytes{'\x1b', introducers[choice / 4 % 5]};
        std::string body = input.text(input.byte() % 64);
        for (char& byte : body)
            if (byte == '\x1b' || byte == '\x07') byte = ';';
        return bytes + body + (choice & 16 ? "\x07" : "\x1b\\");
    }
    default: return "\x1b[M" + input.text(3);
    }
}

// Such sequences in records of the sequence and how it is fed: all of them
// are swallowed, as unknown keys and never more than one for each.
void fuzzSwallowed(FuzzInput& input, KeyDecoder& decoder) {
    std::int64_t nowMicros = 0;
    std::vector<KeyText> keys;
    std::size_t sequences = 0;
    while (!input.empty()) {
        feedToken(input, decoder, swallowedSequence(input), nowMicros, keys);
        ++sequences;
    }
    drain(decoder, nowMicros, keys);
    for (const KeyText& key : keys)
        check(key == KeyText::extended(0), "a swallowed sequence gives no ESC and no typed character");
    check(keys.size() <= sequences, "no more keys than sequences");
}

}  // namespace

// The first byte picks the mode; in the mode of any bytes the second byte,
// when odd, adds a terminal key string of its own (the bytes after it, up to
// a length of 1-8) to the fake terminal's, with a scan code or, when its
// fifth bit is set, as a key of the keypad.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    const Mode mode = static_cast<Mode>(input.byte() % modeCount);
    fakes::FakeDevices fake;
    std::vector<KeyString> terminalKeys = fake.devices().keys.keyStrings();
    if (mode == Mode::AnyBytes) {
        const std::uint8_t extra = input.byte();
        if (extra & 1) {
            KeyString own{input.text(1 + extra / 2 % 8), input.byte(), 0};
            if (extra & 16)
                own.character = static_cast<std::uint8_t>(keypadCharacters[own.scanCode % keypadCharacters.size()]);
            terminalKeys.insert(terminalKeys.begin(), own);
        }
    }
    KeyDecoder decoder;
    setKeyStrings(decoder, terminalKeys);
    for (const KeyString& keyString : decoder.keyStrings)
        check(keyString.bytes.size() >= 2 && keyString.bytes[0] == '\x1b', "every key string starts with ESC");

    if (mode == Mode::WholeKeys)
        fuzzWholeKeys(input, decoder);
    else if (mode == Mode::Swallowed)
        fuzzSwallowed(input, decoder);
    else
        fuzzChunks(input, decoder, mode == Mode::Printable);
    return 0;
}
