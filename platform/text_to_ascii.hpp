// The ASCII form of a lesson file's bytes (see drill/ascii_form.hpp), each
// character outside ASCII converted by glibc's iconv from UTF-8 to
// ASCII//TRANSLIT. iconv takes its transliterations from the locale's
// character type, and only a UTF-8 locale knows them (the C locale turns é
// into "?"), so the conversion runs in the C.UTF-8 locale, for this thread
// alone and only while it lasts, whatever the user's locale is.
#pragma once

#include <string>
#include <string_view>

#include "console/ascii_form.hpp"

namespace keylark {

struct AsciiConversion {
    AsciiForm form;
    // Why the characters could not be converted, such as "no C.UTF-8
    // locale"; the form is then NotUtf8's: drilled as it is.
    std::string error;
    bool ok() const { return error.empty(); }
};

// The ASCII form of bytes. ASCII text and bytes that are not UTF-8 come back
// at once, without the locale or iconv.
AsciiConversion textToAscii(std::string_view bytes);

// One character's form as iconv writes it in C.UTF-8 ("e" for "é", "?" for
// a character it has none for), or none when iconv refuses it; for tests.
std::optional<std::string> iconvAsciiForm(std::string_view character);

}  // namespace keylark
