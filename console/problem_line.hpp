// The one form of the program's messages on standard error: "keylark: ",
// what went wrong, and a line end; and the quoting of the names and values
// of the user's that such a message repeats.
#pragma once

#include <string>
#include <string_view>

namespace keylark {

inline constexpr std::string_view programName = "keylark";

// "keylark: problem\n".
std::string problemLine(std::string_view problem);
// "keylark: what: problem\n", for a problem of a file or an argument.
std::string problemLine(std::string_view what, std::string_view problem);

// A name or value the user gave (a file name, an option's value, a folder of
// the environment) as a message repeats it, quoted as GNU tools quote it
// (ls --quoting-style=shell-escape), so that the shell would take it back as
// it was and no byte of it reaches the terminal as a control: as it is when
// nothing in it is special to the shell (notes.txt); else in single quotes
// ('my notes.txt'), or in double quotes when its only special character is
// a single quote ("it's"). A control byte, or a byte that is no part of a
// UTF-8 character, stands outside the quotes as $'\033' ($'\a', $'\t' and
// the like for the C escapes): x ESC ]0;t BEL is 'x'$'\033'']0;t'$'\a'.
std::string quotedName(std::string_view name);
// The same, always quoted, for a name set in a sentence: 'notes.txt'.
std::string quotedNameAlways(std::string_view name);

// The length of the UTF-8 character that starts at text[at] when it is a
// whole one in its shortest form and printable (no C1 control, no
// surrogate); else 0.
std::size_t printableUtf8Length(std::string_view text, std::size_t at);

}  // namespace keylark
