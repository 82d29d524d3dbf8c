#include "progress/line_record.hpp"

#include <algorithm>

namespace keylark {
namespace {

constexpr std::uint8_t endedEarlyFlag = 0x01;
constexpr std::uint8_t pauseBit = 0x80;
constexpr std::uint8_t codeMask = 0x7F;
// The code that names the asked character at the cursor after a pause, and
// the middle of the jump codes (a jump of 0, which has the shorter form).
constexpr std::uint8_t cursorCode = 0;
constexpr int jumpMiddle = 16;
constexpr int longestJump = 15;

bool isPrintable(int code) { return code >= 32 && code <= 126; }

void appendVarint(std::string& bytes, std::uint64_t value) {
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
}

// Reads the bytes from the front; a read that would go past their end, or a
// varint longer than maxVarintBytes, fails.
struct ByteReader {
    std::string_view bytes;

    std::optional<std::uint8_t> byte() {
        if (bytes.empty()) return std::nullopt;
        const auto value = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return value;
    }

    std::optional<std::uint64_t> varint() {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < maxVarintBytes; ++i) {
            const auto next = byte();
            if (!next) return std::nullopt;
            value |= std::uint64_t{*next & 0x7Fu} << (7 * i);
            if ((*next & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
};

// How a key is written against the cursor: as the asked character under it
// (none), a jump to one nearby, or the character itself.
struct KeyCode {
    bool hasCode = false;
    std::uint8_t code = 0;
    std::size_t nextCursor = 0;
};

KeyCode keyCode(std::string_view asked, std::size_t cursor, const TypedKey& key, char character) {
    const std::uint8_t pause = key.afterPause ? pauseBit : 0;
    if (cursor < asked.size() && asked[cursor] == character)
        return {key.afterPause, static_cast<std::uint8_t>(pause | cursorCode), cursor + 1};
    // The nearest place ahead or behind that holds the character, ahead first.
    for (int distance = 1; distance <= longestJump; ++distance) {
        for (int jump : {distance, -distance}) {
            const auto place = static_cast<std::ptrdiff_t>(cursor) + jump;
            if (place < 0 || place >= static_cast<std::ptrdiff_t>(asked.size())) continue;
            if (asked[static_cast<std::size_t>(place)] != character) continue;
            return {true, static_cast<std::uint8_t>(pause | (jumpMiddle + jump)), static_cast<std::size_t>(place) + 1};
        }
    }
    return {true, static_cast<std::uint8_t>(pause | static_cast<std::uint8_t>(character)), cursor + 1};
}

}  // namespace

std::string typedText(const LineRecord& line) {
    std::string text;
    text.reserve(line.typed.size());
    for (const TypedKey& key : line.typed) text += key.character;
    return text;
}

void markLineEnd(LineRecord& line) { line.endedEarly = line.typed.size() < line.asked.size(); }

std::string encodeTypedKeys(const LineRecord& line) {
    std::string bytes;
    bytes.reserve(4 + line.typed.size() * 2);
    bytes += static_cast<char>(typedKeysVersion);
    bytes += static_cast<char>(line.endedEarly ? endedEarlyFlag : 0);
    appendVarint(bytes, line.typed.size());
    std::size_t cursor = 0;
    std::int64_t lastMs = 0;
    for (const TypedKey& key : line.typed) {
        const std::int64_t atMs = std::clamp(key.atMs, lastMs, maxKeyTimeMs);
        const char character = isPrintable(static_cast<unsigned char>(key.character)) ? key.character : '?';
        const KeyCode written = keyCode(line.asked, cursor, key, character);
        appendVarint(bytes, static_cast<std::uint64_t>(atMs - lastMs) << 1 | (written.hasCode ? 1u : 0u));
        if (written.hasCode) bytes += static_cast<char>(written.code);
        cursor = written.nextCursor;
        lastMs = atMs;
    }
    return bytes;
}

std::optional<LineRecord> decodeTypedKeys(std::string_view asked, std::string_view bytes) {
    ByteReader reader{bytes};
    const auto version = reader.byte();
    const auto flags = reader.byte();
    const auto count = reader.varint();
    if (!version || *version != typedKeysVersion || !flags || (*flags & ~endedEarlyFlag) != 0 || !count)
        return std::nullopt;
    // Every key takes at least one byte, so a count beyond the bytes left is
    // damage, found before anything is made of it.
    if (*count > reader.bytes.size()) return std::nullopt;

    LineRecord line{std::string(asked), {}, (*flags & endedEarlyFlag) != 0};
    line.typed.reserve(static_cast<std::size_t>(*count));
    std::size_t cursor = 0;
    std::int64_t atMs = 0;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto entry = reader.varint();
        if (!entry || (*entry >> 1) > static_cast<std::uint64_t>(maxKeyTimeMs - atMs)) return std::nullopt;
        atMs += static_cast<std::int64_t>(*entry >> 1);
        TypedKey key{' ', atMs, false};
        int code = cursorCode;
        if (*entry & 1) {
            const auto codeByte = reader.byte();
            if (!codeByte) return std::nullopt;
            key.afterPause = (*codeByte & pauseBit) != 0;
            code = *codeByte & codeMask;
        }
        if (isPrintable(code)) {
            key.character = static_cast<char>(code);
            ++cursor;
        } else if (code == 127 || code == jumpMiddle) {
            return std::nullopt;
        } else {
            const std::ptrdiff_t place = static_cast<std::ptrdiff_t>(cursor) +
                (code == cursorCode ? 0 : code - jumpMiddle);
            if (place < 0 || place >= static_cast<std::ptrdiff_t>(asked.size())) return std::nullopt;
            key.character = asked[static_cast<std::size_t>(place)];
            // A key is a printable character, whatever the line holds.
            if (!isPrintable(static_cast<unsigned char>(key.character))) return std::nullopt;
            cursor = static_cast<std::size_t>(place) + 1;
        }
        line.typed.push_back(key);
    }
    if (!reader.bytes.empty()) return std::nullopt;
    return line;
}

}  // namespace keylark
