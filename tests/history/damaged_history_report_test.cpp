// The report of a hand-edited or damaged history: whatever its rows hold
// (texts where figures belong, numbers beyond any sensible range, counts
// whose sums pass 64 bits), it is read and every line of the report keeps
// to its width; a history whose version cannot be is refused by its version.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "fakes/text_lines.hpp"
#include "history/history_query.hpp"
#include "progress/report.hpp"

namespace keylark {
namespace {

using fakes::linesOf;

// One way to damage the sample history. Each case gets its own fresh copy, so the damage of one
// never mixes with that of another.
struct DamageCase {
    const char* name;
    std::string sql;  // run on the sample history
    // Sees one rendering only, the UTF-8 text at width 80. A case with an empty check rests on the
    // width test alone.
    std::function<void(const ProgressReport&, const std::string& text)> check;
};

TEST(DamagedHistoryReport, EveryLineFitsWhateverTheRowsHold) {
    const std::vector<DamageCase> cases = {
        {"OddLocalDay", "UPDATE runs SET local_day = printf('%.5000c', 'x') WHERE id IN (2, 21)",
         [](const ProgressReport& report, const std::string&) {
             // The reader hands on the day at its full length, so keeping the line short is left
             // to the rendering.
             EXPECT_EQ(report.bestWordsPerMinute.localDay.size(), 5000u);
         }},
        {"HugeLessonNumber", "UPDATE runs SET lesson_number = 9000000000000000000 WHERE id = 5",
         [](const ProgressReport& report, const std::string& text) {
             // Lessons come in rising order of number, which puts the altered one last.
             EXPECT_EQ(report.courseBests.back().number, 9'000'000'000'000'000'000);
             EXPECT_NE(text.find(" 9e+18 "), std::string::npos) << text;
         }},
        {"NegativeLessonNumber", "UPDATE runs SET lesson_number = -9000000000000000000 WHERE id = 5",
         [](const ProgressReport&, const std::string& text) {
             EXPECT_NE(text.find("-9e+18 "), std::string::npos) << text;
         }},
        {"CountsBeyondSixtyFourBits",
         "UPDATE key_counts SET asked = 9000000000000000000, missed = 9000000000000000000;"
         "UPDATE confusions SET count = 9000000000000000000",
         [](const ProgressReport& report, const std::string&) {
             // Two rows of 9e18 already add up to 1.8e19, past the largest 64-bit value of about
             // 9.22e18. The sum has to stop at that value instead of wrapping or failing the read.
             EXPECT_EQ(report.keys['t' - firstKeyCode].asked, std::numeric_limits<std::int64_t>::max());
             EXPECT_EQ(report.confusions.front().count, std::numeric_limits<std::int64_t>::max());
         }},
        {"MoreMissedThanAsked", "UPDATE key_counts SET asked = 1, missed = 9000000000000000000",
         [](const ProgressReport&, const std::string&) {}},
        {"TextFigures", "UPDATE runs SET words_per_minute = 'fast', accuracy = 'sure' WHERE id = 3",
         [](const ProgressReport& report, const std::string&) {
             // SQLite keeps a text in a numeric column and orders texts above numbers, so a plain
             // maximum would pick 'fast'.
             EXPECT_GT(report.bestWordsPerMinute.value, 40.0f) << "a text is no speed";
             EXPECT_GT(report.bestAccuracy.value, 90.0f);
             EXPECT_NE(report.bestWordsPerMinute.localDay, "2024-11-14");
         }},
        {"HugeFigures",
         "UPDATE runs SET words_per_minute = -3.4e38, accuracy = 1e300, drill_seconds = 1e308,"
         " keystrokes = -9223372036854775808, errors = 9223372036854775807, keys_typed = NULL WHERE id >= 20",
         [](const ProgressReport&, const std::string&) {}},
        {"ControlsInTexts",
         "UPDATE runs SET lesson_name = 'a' || char(27) || ']0;x' || char(7) || 'b', started_at = char(27) || "
         "'[2J2024-12-24T09:05', local_day = char(155) || '2024-12-24' WHERE id >= 15",
         [](const ProgressReport&, const std::string& text) {
             // Escape and bell would act on the terminal that shows the report, so neither may
             // come through from a stored text.
             EXPECT_EQ(text.find('\x1b'), std::string::npos);
             EXPECT_EQ(text.find('\x07'), std::string::npos);
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::TempFolder folder;
        const auto path = folder.path / "history.sqlite3";
        fakes::writeHistory(path, fakes::sampleHistory());
        fakes::runSql(path, c.sql);
        const HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
        // Odd cell values do not make a history damaged. The assertion leaves the whole test, so
        // the cases after a failing one do not run.
        ASSERT_EQ(read.status, HistoryStatus::Read) << read.error;
        // Three widths with two character sets give six texts for each case.
        for (int width : {60, 80, 120}) {
            for (bool utf8 : {false, true}) {
                const ReportStyle style{width, false, utf8};
                const std::string text = reportText(read.report, style);
                if (width == 80 && utf8) c.check(read.report, text);
                // Width is counted in columns, as one UTF-8 character may take several bytes.
                for (const std::string& line : linesOf(text))
                    EXPECT_LE(textColumns(line), width) << width << (utf8 ? " UTF-8: " : " ASCII: ") << line;
            }
        }
    }
}

TEST(DamagedHistoryReport, AVersionBelowZeroIsRefusedByIt) {
    fakes::TempFolder folder;
    const auto path = folder.path / "history.sqlite3";
    fakes::writeHistory(path, fakes::sampleHistory());
    // SQLite stores user_version as a signed number, so -1 is kept as written. The tables stay
    // whole, which leaves the version as the only ground for refusal.
    fakes::runSql(path, "PRAGMA user_version = -1");
    const HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    EXPECT_EQ(read.status, HistoryStatus::Damaged);
    // Compared whole, so both the path and the version found must stay in the message.
    EXPECT_EQ(read.error, path.string() + ": not a keylark history (history version -1)");
}

}  // namespace
}  // namespace keylark
