/*
 * Checks whether bytes are ASCII or UTF-8, makes the ASCII form of a UTF-8 text, and words the
 * one-line notes about it. asciiForm relies on isUtf8 having passed the whole text before it cuts
 * it into characters with utf8SequenceLength, and hands each distinct character to the given
 * transliteration once. Its counts of replaced and left-out characters feed asciiFormNote, which
 * shares noteLine with asciiFailureNote so that both keep to the same width.
 */
#include "console/ascii_form.hpp"

#include <algorithm>
#include <unordered_map>

#include "console/problem_line.hpp"

namespace keylark {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t noteColumns = 79;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// "12 characters" or "1 character".
std::string characters(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// Three replaced and one left out give "3 characters replaced by their ASCII forms, 1 left out".
// The reason for leaving out is given only when nothing was replaced.
std::string whatBecameOfThem(const AsciiForm& form) {
    std::string text;
    if (form.replaced > 0)
        text = characters(form.replaced) +
            (form.replaced == 1 ? " replaced by its ASCII form" : " replaced by their ASCII forms");
    if (form.leftOut > 0) {
        if (form.replaced > 0) return text + ", " + std::to_string(form.leftOut) + " left out";
        text = characters(form.leftOut) +
            (form.leftOut == 1 ? " left out: it has no ASCII form" : " left out: they have no ASCII form");
    }
    return text;
}

// A file name as printable ASCII: every byte that is not, and every UTF-8
// sequence, shown as one '?', so that no name can steer the terminal.
std::string printableFileName(std::string_view name) {
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        // A two-byte "é" is stepped over whole and shows as one "?". A byte that starts no valid
        // sequence has length 0, raised to 1 here so that the loop still moves on.
        const std::size_t length = byte >= 0x80 ? std::max<std::size_t>(utf8SequenceLength(name.substr(at)), 1) : 1;
        shown += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
        at += length;
    }
    return shown;
}

// "keylark: NAME: TEXT" and a line end, the name cut at its start ("..."
// in front) to keep the line within noteColumns.
std::string noteLine(std::string_view fileName, std::string_view text) {
    const std::size_t fixed = programName.size() + 2 + 2 + text.size();
    // The inner min keeps the unsigned subtraction from wrapping when the text alone fills the
    // line. The name gets at least 8 columns even then, so such a line may pass 79.
    const std::size_t room = std::max<std::size_t>(noteColumns - std::min(noteColumns, fixed), 8);
    std::string name = printableFileName(fileName);
    // With "keylark" and a text of 40, fixed is 51 and room 28, so a name of 30 characters becomes
    // "..." and its last 25. The end is kept because it holds the file's own name.
    if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
    return problemLine(name, text);
}

}  // namespace

// Gives the length of the sequence at the start of text, or 0 when text is empty, malformed or cut
// short. Callers must handle 0 before stepping by it, or their loops would not advance.
std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 fall through to 0, since they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogate halves
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so byte(1) is read only when it exists. Only the second byte has a
    // narrowed range; the later ones need just the continuation pattern.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(byte(i))) return 0;
    return length;
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // Runs of ASCII, the usual text, pass a byte at a time.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

AsciiForm asciiForm(std::string_view bytes, const Transliteration& transliterate) {
    AsciiForm result;
    // ASCII text returns with the form AsciiForm starts with and no text, so callers must look at
    // form before using text.
    if (isAscii(bytes)) return result;
    if (!isUtf8(bytes)) {
        result.form = TextForm::NotUtf8;
        return result;
    }
    result.form = TextForm::Converted;
    // The mark goes before the loop, so it is neither looked up nor counted as left out.
    if (bytes.starts_with(byteOrderMark)) bytes.remove_prefix(byteOrderMark.size());
    result.text.reserve(bytes.size());
    // Each character's form, as found the first time it came.
    std::unordered_map<std::string_view, std::optional<std::string>> forms;
    for (std::size_t at = 0; at < bytes.size();) {
        const char byte = bytes[at];
        if (static_cast<unsigned char>(byte) < 0x80) {
            result.text += byte;
            ++at;
            continue;
        }
        // The length cannot be 0 here, because isUtf8 accepted the whole text and at stands on the
        // start of a character.
        const std::string_view character = bytes.substr(at, utf8SequenceLength(bytes.substr(at)));
        at += character.size();
        auto found = forms.find(character);
        if (found == forms.end()) {
            std::optional<std::string> form = transliterate(character);
            // A form that is empty, a lone "?" or not printable ASCII counts as none. The empty
            // optional is kept in the map too, so a character without a form is not looked up
            // again.
            if (form && (form->empty() || *form == "?" || !isPrintableAscii(*form))) form.reset();
            // The keys are views into bytes, which outlives the map.
            found = forms.emplace(character, std::move(form)).first;
        }
        if (found->second) {
            result.text += *found->second;
            // Counts every occurrence, not distinct characters: an "é" that comes twice is looked
            // up once but adds 2.
            ++result.replaced;
        } else {
            ++result.leftOut;
        }
    }
    return result;
}

std::string asciiFormNote(std::string_view fileName, const AsciiForm& form) {
    // Both counts are 0 for a text that was ASCII but for its byte order mark: it is Converted,
    // yet there is nothing to tell.
    if (form.form != TextForm::Converted || (form.replaced == 0 && form.leftOut == 0)) return "";
    return noteLine(fileName, whatBecameOfThem(form));
}

std::string asciiFailureNote(std::string_view fileName, std::string_view reason) {
    return noteLine(fileName, "no ASCII form made (" + std::string(reason) + "); drilled as it is");
}

}  // namespace keylark
