// What the history keeps of one drilled line: the line as the drill asked for
// it, every key as it was typed with its time, and whether the line ended
// before it was typed through; and the compact bytes the typed keys are kept
// as (an SQLite BLOB beside the asked line's TEXT), with their reader.
//
// The bytes, version 1 (typedKeysVersion):
//
//     byte 0      the version, 1
//     byte 1      flags: bit 0 set when the line ended early; no other bit set
//     varint      the number of keys
//     each key    varint (delta << 1 | hasCode), then the code byte if hasCode
//
// A varint is 7 bits a byte, low group first, the top bit set on every byte
// but the last; at most maxVarintBytes bytes. delta is the key's time less the
// time of the key before it (of the line's start, for the first key), in
// milliseconds.
//
// The keys are written against a cursor into the asked line that both sides
// move the same way, so that a key the line asked for costs no byte of its
// own: most keys are right, and a line of 50 keys typed at a few hundred
// milliseconds a key takes about 100 bytes. The cursor starts at 0; the key
// is
//   - without a code byte: the asked character under the cursor, which moves
//     on by one;
//   - code byte, low 7 bits 0: the same, after a pause;
//   - low 7 bits 1-31 (not 16): the asked character at cursor + (bits - 16),
//     -15 to +15; the cursor moves on to the character after it. This is how
//     the keys after an extra or a missed key take the line up again;
//   - low 7 bits 32-126: that character itself; the cursor moves on by one;
//   - and bit 7 of the code byte set: a pause came before the key.
// The reader refuses every other form: a code of 16 or 127, a cursor outside
// the asked line where a character of it is named, a named character that is
// not printable ASCII, a varint too long, a time
// beyond maxKeyTimeMs, bytes missing or left over, flags unknown, another
// version. It returns nothing then, whatever the bytes, and never reads
// outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keylark {

// One key as it was typed.
struct TypedKey {
    char character = ' ';  // printable ASCII, 32-126 (the drill takes no other)
    // Milliseconds from the line's start (the moment it was shown) to the
    // key, pauses taken out; never less than the key's before it.
    std::int64_t atMs = 0;
    // F1 paused the drill between the key before (or the line's start) and
    // this one, so the time between the two says nothing of the typing.
    bool afterPause = false;
    friend bool operator==(const TypedKey&, const TypedKey&) = default;
};

// One line (a piece of a lesson line, as the drill shows it) as drilled.
struct LineRecord {
    std::string asked;  // the line as the drill showed it, without its line end
    std::vector<TypedKey> typed;  // every key in the order typed, Enter not included
    // The line ended before it was typed through: Enter came (or the run
    // ended) while fewer keys had been typed than the line has characters,
    // i.e. typed.size() < asked.size(). The rest of the line was never
    // typed, which is not the same as missing its keys.
    bool endedEarly = false;
    friend bool operator==(const LineRecord&, const LineRecord&) = default;
};

// The keys of a line as one text, in the order typed.
std::string typedText(const LineRecord& line);
// The line has ended (Enter, or the end of the run): sets endedEarly by its
// rule, from the keys typed.
void markLineEnd(LineRecord& line);

inline constexpr std::uint8_t typedKeysVersion = 1;
inline constexpr std::size_t maxVarintBytes = 7;
// The latest time a key can have: about 69 years in milliseconds, far beyond
// any line, and small enough that no sum of the reader's overflows.
inline constexpr std::int64_t maxKeyTimeMs = std::int64_t{1} << 41;

// The bytes of a line's typed keys and its ended-early flag. A time earlier
// than the key's before it is written as the same time, one beyond
// maxKeyTimeMs as maxKeyTimeMs, and a character outside 32-126 as '?', so
// that the reader takes back whatever was written.
std::string encodeTypedKeys(const LineRecord& line);
// The line read back from its asked text and its bytes; nothing when the
// bytes are damaged or of another version.
std::optional<LineRecord> decodeTypedKeys(std::string_view asked, std::string_view bytes);

}  // namespace keylark
