// The ASCII form of a lesson file written in UTF-8. The drill takes
// printable ASCII only, so text copied from the web ("naïve café", curly
// quotes, dashes) is drilled as its ASCII form: each character outside ASCII
// replaced by the characters a converter gives for it (é by e, “ by ", — by
// --, … by ...), or left out when it has none. Bytes that are not valid
// UTF-8 are the single-byte text the drill has always read (code page 437)
// and stay as they are, and so does a file that is ASCII already.
//
// Only the decisions live here: which bytes are UTF-8, what counts as a
// replacement and what as left out, and the line that tells the learner. The
// converter itself (glibc's iconv) is the platform's; see
// platform/text_to_ascii.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keylark {

// Whether bytes are valid UTF-8: no overlong forms, no surrogate halves,
// nothing past U+10FFFF, no sequence cut short.
bool isUtf8(std::string_view bytes);
// Whether every byte is below 128.
bool isAscii(std::string_view bytes);
// The length of the valid UTF-8 sequence that text begins with, 1 to 4; 0
// when text is empty or begins with no valid sequence.
std::size_t utf8SequenceLength(std::string_view text);

// What a converter makes of one character outside ASCII, given as its UTF-8
// bytes: its ASCII form, or none when the converter refused it. glibc's
// iconv writes "?" for a character it has no form for, so "?" alone counts
// as no form too. (The few characters whose own form is a lone "?", such as
// ¿, are left out with them: a drilled "?" is then always one of the text's
// own question marks.)
using Transliteration = std::function<std::optional<std::string>(std::string_view character)>;

// Which text a file's bytes are.
enum class TextForm {
    Ascii,  // ASCII already: drilled as it is
    NotUtf8,  // single-byte text: drilled as it is
    Converted,  // UTF-8 with characters outside ASCII: drilled as text
};

struct AsciiForm {
    TextForm form = TextForm::Ascii;
    std::string text;  // the ASCII form, for Converted only
    std::int64_t replaced = 0;  // characters replaced by their ASCII forms
    std::int64_t leftOut = 0;  // characters with no ASCII form, left out
};

// The ASCII form of a file's bytes. Every ASCII byte is kept exactly where it
// stands, line ends (CR, LF, CR LF) and Ctrl-Z included; each character
// outside ASCII is asked of transliterate once, however often it comes. A
// form counts as a replacement only when it is printable ASCII and not "?"
// alone; anything else is left out. A byte order mark opening the file is
// dropped without being counted: it marks the encoding and is no text.
AsciiForm asciiForm(std::string_view bytes, const Transliteration& transliterate);

// The one line for standard error (with its line end) that tells the
// learner, before the screen, what became of a converted file:
//   "keylark: notes.txt: 12 characters replaced by their ASCII forms, 2 left out"
// The name is shown printable and, when the line would pass 79 columns, cut
// at its start ("..." in front). Empty unless form is Converted with at
// least one character replaced or left out.
std::string asciiFormNote(std::string_view fileName, const AsciiForm& form);
// The line for a file whose characters could not be converted at all (the
// reason a phrase, such as "no C.UTF-8 locale"), drilled as it is.
std::string asciiFailureNote(std::string_view fileName, std::string_view reason);

}  // namespace keylark
