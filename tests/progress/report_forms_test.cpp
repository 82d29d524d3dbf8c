// The progress report of the sample history in every form and at every
// width: within the width, ASCII when it should be, color only when asked
// for. Its pictures (docs/tools) show the text itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "progress/report.hpp"
#include "stats_picture.hpp"

namespace keylark {
namespace {

const ProgressReport& sample() {
    static const ProgressReport report = docs::sampleProgressReport();
    return report;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text without its SGR sequences.
std::string withoutColor(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            i = text.find('m', i);
            if (i == std::string::npos) break;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// Every form at every width keeps within the width (the narrowest layout
// within its own), and ASCII means ASCII.
TEST(ReportForms, EveryLineFitsItsWidth) {
    for (int width : {20, 59, 60, 61, 72, 75, 76, 79, 80, 81, 100, 119, 120, 121, 200}) {
        for (int form = 0; form < 4; ++form) {
            const ReportStyle style{width, (form & 1) != 0, (form & 2) != 0};
            SCOPED_TRACE(testing::Message() << "width " << width << " color " << style.color << " utf8 " << style.utf8);
            const std::string text = reportText(sample(), style);
            for (const std::string& line : linesOf(text))
                EXPECT_LE(textColumns(line), std::max(width, narrowestReport)) << line;
            if (!style.utf8) {
                for (char c : withoutColor(text)) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << int(c);
            }
            EXPECT_EQ(text.find('\x1b') != std::string::npos, style.color);
        }
    }
}

// Color adds to the text and takes nothing away: the charts and tables read
// the same without it; only the keyboard and its legend show the levels by
// color instead of shade characters.
TEST(ReportForms, ColorChangesOnlyTheKeyboard) {
    const std::vector<std::string> plain = linesOf(reportText(sample(), ReportStyle{80, false, true}));
    const std::string coloredText = reportText(sample(), ReportStyle{80, true, true});
    const std::vector<std::string> colored = linesOf(withoutColor(coloredText));
    // The parts before the keyboard's heading, and from the confusions on.
    const auto split = [](const std::vector<std::string>& lines) {
        const auto keys = std::find(lines.begin(), lines.end(), "Keys by miss rate, the last 22 runs");
        const auto confusions = std::find(lines.begin(), lines.end(), "Most frequent confusions");
        EXPECT_LT(keys, confusions);
        return std::pair{std::vector<std::string>(lines.begin(), keys),
                         std::vector<std::string>(confusions, lines.end())};
    };
    const auto [plainBefore, plainAfter] = split(plain);
    const auto [coloredBefore, coloredAfter] = split(colored);
    EXPECT_EQ(coloredBefore, plainBefore);
    EXPECT_EQ(coloredAfter, plainAfter);
    EXPECT_GT(plainBefore.size() + plainAfter.size(), 50u);
    // t is missed far more often than one in ten: white on red.
    EXPECT_NE(coloredText.find("\x1b[97;41m t \x1b[0m"), std::string::npos);
    EXPECT_NE(coloredText.find("plain: not typed"), std::string::npos);
}

}  // namespace
}  // namespace keylark
