#include "console/problem_line.hpp"

#include <cstdint>

#include "console/ascii_form.hpp"

namespace keylark {

namespace {

// Whether a printable ASCII character makes the shell take the name
// otherwise than as it stands: at any place, at the start only (# and ~),
// or as the whole name ({ and }).
bool specialToShell(char c, std::size_t at, std::size_t size) {
    switch (c) {
    case '{':
    case '}': return size == 1;
    case '#':
    case '~': return at == 0;
    case ' ':
    case '!':
    case '"':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|': return true;
    default: return false;
    }
}

// Characters that mean the same inside double quotes as in C: a name of
// these and single quotes goes in double quotes.
bool sameInDoubleQuotes(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("%+,-./:]_ '").find(c) != std::string_view::npos;
}

// A byte written as the shell's $'...' writes it: a C escape letter where
// there is one, else three octal digits.
std::string escapedByte(std::uint8_t byte) {
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\v': return "\\v";
    default: break;
    }
    std::string text = "\\";
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
    return text;
}

std::string quoted(std::string_view name, bool always) {
    bool special = name.empty() || always;
    bool escapes = false;
    bool singleQuote = false;
    bool doubleQuotable = true;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<std::uint8_t>(name[at]);
        if (byte >= 0x80) {
            const std::size_t length = printableUtf8Length(name, at);
            escapes = escapes || length == 0;
            doubleQuotable = false;
            at += length == 0 ? 1 : length;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            escapes = true;
        } else {
            special = special || specialToShell(name[at], at, name.size());
            singleQuote = singleQuote || name[at] == '\'';
            doubleQuotable = doubleQuotable && sameInDoubleQuotes(name[at]);
        }
        ++at;
    }
    if (!special && !escapes) return std::string(name);
    if (singleQuote && doubleQuotable && !escapes) return "\"" + std::string(name) + "\"";

    // Single quotes; each run of bytes to escape goes between '$' and ' as
    // $'...', and a single quote is '\''.
    std::string text = "'";
    bool inEscapes = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<std::uint8_t>(name[at]);
        std::size_t length = 1;
        bool escape = byte < 0x20 || byte == 0x7F;
        if (byte >= 0x80) {
            length = printableUtf8Length(name, at);
            escape = length == 0;
            if (escape) length = 1;
        }
        if (escape) {
            if (!inEscapes) text += "'$'";
            inEscapes = true;
            text += escapedByte(byte);
        } else if (name[at] == '\'') {
            text += "'\\''";
            inEscapes = false;
        } else {
            if (inEscapes) text += "''";
            inEscapes = false;
            text += name.substr(at, length);
        }
        at += length;
    }
    return text + "'";
}

}  // namespace

std::string problemLine(std::string_view problem) {
    std::string line(programName);
    line += ": ";
    line += problem;
    line += '\n';
    return line;
}

std::string problemLine(std::string_view what, std::string_view problem) {
    return problemLine(std::string(what) + ": " + std::string(problem));
}

std::size_t printableUtf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) return 0;
    const std::size_t length = utf8SequenceLength(text.substr(at));
    if (length < 2) return 0;
    // C2 80 to C2 9F are the C1 controls.
    if (lead == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0) return 0;
    return length;
}

std::string quotedName(std::string_view name) { return quoted(name, false); }

std::string quotedNameAlways(std::string_view name) { return quoted(name, true); }

}  // namespace keylark
