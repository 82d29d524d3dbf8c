// The keys of the keyboard: what one poll returns, and the decoder that turns
// the bytes a terminal sends into those keys.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/devices.hpp"

namespace keylark {

// The result of one poll: empty, one character code, or NUL and a PC scan code.
struct KeyText {
    std::uint8_t length = 0;
    std::array<std::uint8_t, 2> codes{};

    static constexpr KeyText character(std::uint8_t code) { return {1, {code, 0}}; }
    static constexpr KeyText extended(std::uint8_t scanCode) { return {2, {0, scanCode}}; }
    constexpr bool empty() const { return length == 0; }
    constexpr bool isCharacter(std::uint8_t code) const { return length == 1 && codes[0] == code; }
    constexpr bool isExtended(std::uint8_t scanCode) const { return length == 2 && codes[1] == scanCode; }
    friend bool operator==(const KeyText&, const KeyText&) = default;
};

inline constexpr std::uint8_t enterCode = 13;
inline constexpr std::uint8_t escapeCode = 27;
inline constexpr std::uint8_t breakCode = 3;
inline constexpr std::uint8_t scanF1 = 59;  // F2-F10 are 60-68
inline constexpr std::uint8_t scanUp = 72;
inline constexpr std::uint8_t scanDown = 80;
inline constexpr std::uint8_t scanLeft = 75;
inline constexpr std::uint8_t scanRight = 77;
inline constexpr std::uint8_t scanHome = 71;
inline constexpr std::uint8_t scanEnd = 79;
inline constexpr std::uint8_t scanPageUp = 73;
inline constexpr std::uint8_t scanPageDown = 81;
inline constexpr std::uint8_t scanInsert = 82;
inline constexpr std::uint8_t scanDelete = 83;
inline constexpr std::uint8_t scanBegin = 76;  // the keypad's centre key without Num Lock

// How long an unfinished escape sequence (or UTF-8 character) waits for its
// next byte before it is given up; a lone ESC is delivered after this much
// quiet. Terminals send a key's bytes in one write, so 25 ms is ample even
// over a network, and short enough that ESC still feels immediate. It must
// stay at 30 ms or less.
inline constexpr std::int64_t escapeWaitMicros = 25'000;
static_assert(escapeWaitMicros <= 30'000);

// When a run of fed bytes arrived: endCount counts the bytes ever fed up to
// the end of the run.
struct ByteArrival {
    std::uint64_t endCount = 0;
    std::int64_t micros = 0;
};

// Turns the bytes the terminal sends into KeyText values. Bytes are fed with
// the time they arrived; the decoder never reads a clock itself.
struct KeyDecoder {
    std::vector<KeyString> keyStrings;  // the terminal's, then common alternates and the keypad's
    std::deque<std::uint8_t> pending;  // bytes not yet decoded, in order
    std::deque<ByteArrival> arrivals;  // when the pending bytes came, oldest first
    std::uint64_t decodedCount = 0;  // bytes ever taken off the front of pending
    std::int64_t lastArrivalMicros = 0;  // when the newest pending byte came
    bool afterCarriageReturn = false;  // the last decoded byte was CR
    bool inControlString = false;  // the pending bytes go on a control string
};

// Fills the table from the terminal's own key strings, the usual alternates
// and the application keypad (keypad Enter as Enter, its digits and
// operators as their characters). The terminal's strings come first, the
// keys with scan codes before its keypad keys, so that a keypad key that
// sends what a cursor or editing key sends stays that key. Key strings that
// do not start with ESC are left out, so that a terminal whose left arrow is
// Ctrl-H keeps its Backspace.
void setKeyStrings(KeyDecoder& decoder, const std::vector<KeyString>& terminalKeys);
// Appends bytes that arrived at nowMicros (steady clock).
void feedBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMicros);
// The next whole key, or the empty KeyText when none is complete yet.
KeyText decodeKey(KeyDecoder& decoder, std::int64_t nowMicros);
// When decodeKey next has something to give: the moment an unfinished
// sequence will be given up, a time already past when a whole key waits, and
// none when nothing is pending.
std::optional<std::int64_t> decoderDeadline(const KeyDecoder& decoder);

}  // namespace keylark
