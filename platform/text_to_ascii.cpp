/*
 * Converts text to ASCII through iconv while the calling thread runs in a UTF-8 locale.
 * textToAscii settles ASCII and invalid UTF-8 first, then sets up the locale and the converter,
 * and hands asciiForm a callback that uses this one converter for each character it is asked
 * about. Both are scope objects declared in that order, so the converter is closed before the
 * thread gets its former locale back.
 */
#include "platform/text_to_ascii.hpp"

#include <iconv.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace keylark {
namespace {

// The C.UTF-8 locale made the calling thread's own, and its own put back.
class Utf8Locale {
public:
    Utf8Locale() : locale_(::newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        // uselocale returns the locale it replaces, which the destructor needs to put back.
        if (locale_) previous_ = ::uselocale(locale_);
    }
    ~Utf8Locale() {
        // With no locale made, the thread was never switched. Otherwise it must leave the locale
        // before that is freed, as freeing one in use is undefined.
        if (!locale_) return;
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    bool ok() const { return locale_ != nullptr; }

private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

// A converter from UTF-8 to ASCII with transliteration, closed at the end.
class AsciiConverter {
public:
    AsciiConverter() : converter_(::iconv_open("ASCII//TRANSLIT", "UTF-8")) {}
    ~AsciiConverter() {
        if (ok()) ::iconv_close(converter_);
    }
    AsciiConverter(const AsciiConverter&) = delete;
    AsciiConverter& operator=(const AsciiConverter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool ok() const { return reinterpret_cast<std::intptr_t>(converter_) != -1; }

    // One character's form, or none when iconv refuses it.
    std::optional<std::string> convert(std::string_view character) {
        ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes a pointer to non-const input, so it works on a copy.
        std::string input(character);
        // The longest forms glibc knows are a few characters; the buffer
        // grows for any longer one.
        std::string output(32, '\0');
        for (;;) {
            char* in = input.data();
            std::size_t inLeft = input.size();
            char* out = output.data();
            std::size_t outLeft = output.size();
            // Any result but -1 is a success, as iconv otherwise returns how many characters it
            // converted irreversibly.
            if (::iconv(converter_, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
                output.resize(output.size() - outLeft);
                return output;
            }
            // E2BIG means the output was too small; the buffer doubles from 32 up to 4096 bytes,
            // and the character starts again from its first byte each time.
            if (errno != E2BIG || output.size() >= 4096) return std::nullopt;
            output.resize(output.size() * 2);
            ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t converter_;
};

}  // namespace

AsciiConversion textToAscii(std::string_view bytes) {
    AsciiConversion conversion;
    if (isAscii(bytes)) return conversion;
    if (!isUtf8(bytes)) {
        conversion.form.form = TextForm::NotUtf8;
        return conversion;
    }
    Utf8Locale locale;
    if (!locale.ok()) {
        conversion.form.form = TextForm::NotUtf8;
        conversion.error = "no C.UTF-8 locale";
        return conversion;
    }
    AsciiConverter converter;
    if (!converter.ok()) {
        conversion.form.form = TextForm::NotUtf8;
        conversion.error = std::string("iconv from UTF-8 to ASCII: ") + std::strerror(errno);
        return conversion;
    }
    conversion.form = asciiForm(bytes, [&](std::string_view character) { return converter.convert(character); });
    return conversion;
}

std::optional<std::string> iconvAsciiForm(std::string_view character) {
    Utf8Locale locale;
    AsciiConverter converter;
    if (!locale.ok() || !converter.ok()) return std::nullopt;
    return converter.convert(character);
}

}  // namespace keylark
