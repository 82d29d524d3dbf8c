// The ASCII form of lesson files through glibc's iconv in C.UTF-8: the
// characters text copied from the web is full of, characters with no form,
// and the files that stay as they are; whatever the process's own locale.
#include <locale.h>

#include <gtest/gtest.h>

#include "platform/text_to_ascii.hpp"

namespace keylark {
namespace {

TEST(TextToAscii, ConvertsWhatTheWebWrites) {
    struct Case {
        const char* name;
        std::string bytes;
        TextForm form;
        std::string text;
        std::int64_t replaced;
        std::int64_t leftOut;
    } cases[] = {
        {"AcuteE", "caf\xc3\xa9 na\xc3\xafve\r\n", TextForm::Converted, "cafe naive\r\n", 2, 0},
        {"CurlyQuotes", "\xe2\x80\x9chi\xe2\x80\x9d, it\xe2\x80\x99s\n", TextForm::Converted, "\"hi\", it's\n", 3, 0},
        {"EmDash", "yes\xe2\x80\x94no\n", TextForm::Converted, "yes--no\n", 1, 0},
        {"Ellipsis", "wait\xe2\x80\xa6\n", TextForm::Converted, "wait...\n", 1, 0},
        {"CjkLeftOut", "tea \xe8\x8c\xb6?\r\n", TextForm::Converted, "tea ?\r\n", 0, 1},
        {"Mixed", "\xe2\x80\x9c\xe4\xb8\xad\xe2\x80\x9d\x1a", TextForm::Converted, "\"\"\x1a", 2, 1},
        {"Cp437Untouched", "na\x8bve caf\x82 \xc4\xc4\r\n\x1a", TextForm::NotUtf8, "", 0, 0},
        {"InvalidUtf8Untouched", "caf\xc3\xa9 \xed\xa0\x80\n", TextForm::NotUtf8, "", 0, 0},
        {"AsciiUntouched", "fff jjj\r\nddd kkk\r\n\x1a", TextForm::Ascii, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AsciiConversion conversion = textToAscii(c.bytes);
        ASSERT_TRUE(conversion.ok()) << conversion.error;
        EXPECT_EQ(conversion.form.form, c.form);
        EXPECT_EQ(conversion.form.text, c.text);
        EXPECT_EQ(conversion.form.replaced, c.replaced);
        EXPECT_EQ(conversion.form.leftOut, c.leftOut);
    }
}

// glibc marks a character it has no form for with "?", which is why a lone
// "?" counts as no form.
TEST(TextToAscii, IconvMarksNoFormWithAQuestionMark) {
    EXPECT_EQ(iconvAsciiForm("\xe4\xb8\xad"), "?");
    EXPECT_EQ(iconvAsciiForm("\xc3\xa9"), "e");
}

// The process stays in its own locale, the C locale of a program that never
// called setlocale, before and after; the conversion works all the same.
TEST(TextToAscii, WorksInTheCLocaleAndLeavesTheLocaleAsItWas) {
    ASSERT_EQ(::uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
    ASSERT_STREQ(::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_EQ(textToAscii("caf\xc3\xa9").form.text, "cafe");
    EXPECT_EQ(::uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
    EXPECT_STREQ(::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
}  // namespace keylark
