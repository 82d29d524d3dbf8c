// Every run as CSV or JSON: fields quoted and escaped as the formats ask,
// numbers that read back exactly, and whole records that a CSV reader turns
// back into the same figures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "fakes/history_fixture.hpp"
#include "progress/run_export.hpp"

namespace keylark {
namespace {

// Checks the text of runs written out as CSV or JSON. It starts with the single pieces, text
// fields and numbers, and then joins exportStart, one exportRecord for each run and exportEnd into
// whole documents. CSV is proved by a small reader that gives back the same figures, JSON by
// comparing exact text. The caller tells exportRecord which record is the first and exportEnd
// whether there was one, since JSON's separators and closing bracket depend on it.
TEST(RunExport, CsvFields) {
    // Only a comma, a quote or a line break calls for quotes; blanks and empty text stay bare.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Plain", "home-row", "home-row"},
        {"Blank", "letter to grandma.txt", "letter to grandma.txt"},
        {"Comma", "a,b", "\"a,b\""},
        {"QuoteDoubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"LineBreaks", "a\nb\rc", "\"a\nb\rc\""},
        {"Empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csvField(c.text), c.expected);
    }
}

TEST(RunExport, JsonStrings) {
    // Each byte that isn't part of whole, valid UTF-8 becomes its own U+FFFD, so the two bytes of
    // a cut sequence give two marks. The text with a zero byte needs its length given, as a plain
    // literal would end there.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"Plain", "home-row", "\"home-row\""},
        {"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"NamedControls", "\n\r\t", "\"\\n\\r\\t\""},
        {"OtherControls", std::string("\x01\x1b\x00", 3), "\"\\u0001\\u001b\\u0000\""},
        {"Utf8Kept", "caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80\""},
        {"LoneByteReplaced", "a\xE9z", "\"a\xEF\xBF\xBDz\""},
        {"OverlongReplaced", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"SurrogateReplaced", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"CutSequenceReplaced", "\xE2\x96", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"AboveUnicode", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonString(c.text), c.expected);
    }
}

TEST(RunExport, NumbersReadBackExactly) {
    // The values include the smallest float above zero, the largest, and 16777216, after which
    // floats skip whole numbers. Equality is exact, since the text must give back the same float.
    for (float value : {97.56f, 0.1f, 100.0f, 54.0f, 1e-45f, FLT_MAX, 16777216.0f, 12345.678f, 3.4028e38f}) {
        const std::string text = exactNumber(value, ExportFormat::Csv);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value);
    }
    EXPECT_EQ(exactNumber(97.56f, ExportFormat::Csv), "97.56") << "the shortest text, not %.9g's 97.5599976";
    for (double value : {754.25, 0.1, 1.0 / 3, 5e-324, DBL_MAX}) {
        const std::string text = exactNumber(value, ExportFormat::Json);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value);
    }
    // JSON has no number for this, so null stands in; CSV carries an infinity as text.
    EXPECT_EQ(exactNumber(std::nanf(""), ExportFormat::Json), "null");
    EXPECT_EQ(exactNumber(-HUGE_VAL, ExportFormat::Csv), "-inf");
}

// A reader of the CSV the export writes: fields split at commas outside
// quotes, doubled quotes inside them taken as one.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    // One record with one empty field is there from the start, so back() is valid for the first
    // character.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Looks one character ahead: a second quote is text and both are used up, while a lone
            // one closes the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                records.back().back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                records.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\n') {
            // Only a line feed outside quotes ends a record. The 1 makes the next one with a
            // single empty field to fill.
            records.emplace_back(1);
        } else {
            records.back().back() += c;
        }
    }
    // The line feed after the last record opened an empty one, which isn't a record.
    if (records.back() == std::vector<std::string>(1)) records.pop_back();
    return records;
}

TEST(RunExport, CsvReadsBackToTheSameRuns) {
    std::vector<StoredRun> runs;
    for (const auto& fixture : fakes::sampleHistory()) runs.push_back(fixture.run);
    // Unquoted, this name would split into more fields and records.
    runs[0].lessonName = "my \"best\", text\nfile.txt";
    runs[1].wordsPerMinute = 12345.678f;
    runs[1].drillSeconds = 0.1;
    std::string csv = exportStart(ExportFormat::Csv);
    for (std::size_t i = 0; i < runs.size(); ++i) csv += exportRecord(ExportFormat::Csv, runs[i], i == 0);
    csv += exportEnd(ExportFormat::Csv, true);

    const auto records = readCsv(csv);
    // One more than the runs, for the header row.
    ASSERT_EQ(records.size(), runs.size() + 1);
    EXPECT_EQ(records[0].front(), "id");
    EXPECT_EQ(records[0].back(), "lines_ended_early");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& fields = records[i + 1];
        // Guards the fixed positions below, which follow the order of the columns: 5 is
        // drill_seconds, 8 lesson_number, 15 words_per_minute.
        ASSERT_EQ(fields.size(), runColumns.size());
        EXPECT_EQ(fields[1], runs[i].startedAt);
        EXPECT_EQ(std::strtod(fields[5].c_str(), nullptr), runs[i].drillSeconds);
        EXPECT_EQ(fields[8], runs[i].lessonNumber ? std::to_string(*runs[i].lessonNumber) : "");
        EXPECT_EQ(fields[9], runs[i].lessonName);
        EXPECT_EQ(std::stoll(fields[12]), runs[i].keystrokes);
        EXPECT_EQ(std::stoll(fields[13]), runs[i].errors);
        EXPECT_EQ(std::strtof(fields[14].c_str(), nullptr), runs[i].accuracy);
        EXPECT_EQ(std::strtof(fields[15].c_str(), nullptr), runs[i].wordsPerMinute);
    }
}

TEST(RunExport, JsonArrayOfOneObjectPerLine) {
    StoredRun run = fakes::sampleRun(0, 9, 5, 754.25, 1234, 12, 48.2f);
    run.id = 7;
    // With no record written, both brackets stay on one line.
    EXPECT_EQ(exportStart(ExportFormat::Json) + exportEnd(ExportFormat::Json, false), "[]\n");
    const std::string json = exportStart(ExportFormat::Json) + exportRecord(ExportFormat::Json, run, true) +
        exportRecord(ExportFormat::Json, run, false) + exportEnd(ExportFormat::Json, true);
    const std::string object =
        "{\"id\":7,\"started_at\":\"2024-12-24T09:05:00+01:00\",\"ended_at\":\"2024-12-24T09:18:00+01:00\","
        "\"local_day\":\"2024-12-24\",\"started_unix\":1735027500,\"drill_seconds\":754.25,\"ending\":\"farewell\","
        "\"lesson_kind\":\"drives\",\"lesson_number\":null,\"lesson_name\":\"keylrk.dta\","
        "\"lesson_hash\":\"9ae1c2b0d4f3e817\",\"lines\":30,\"keystrokes\":1234,\"errors\":12,"
        "\"accuracy\":99.02755,\"words_per_minute\":48.2,\"layout\":\"us\",\"keys_typed\":null,"
        "\"errors_judged\":null,\"lesson_lines\":null,\"slips_substituted\":null,\"slips_extra\":null,"
        "\"slips_missed\":null,\"slips_swapped\":null,\"lines_ended_early\":null}";
    EXPECT_EQ(json, "[\n" + object + ",\n" + object + "\n]\n");
}

// A run read with its key rows carries them in JSON, and CSV stays one row of
// the run's columns.
TEST(RunExport, JsonKeysAndConfusionsOfARun) {
    StoredRun run = fakes::sampleRun(0, 9, 5, 754.25, 1234, 12, 48.2f);
    // Both texts are taken before the key rows are added, to compare with afterwards.
    const std::string columns = exportRecord(ExportFormat::Json, run, true);
    const std::string csv = exportRecord(ExportFormat::Csv, run, true);
    run.keyRows = {{' ', 7, 0}, {'"', 2, 1}, {'j', 12, 0}};
    run.confusionRows = {{'"', '\'', 1}};
    // The closing brace is cut off and the two new members put in its place. Each key maps to its
    // two counts, and the quote character must be escaped as a member name too.
    EXPECT_EQ(exportRecord(ExportFormat::Json, run, true),
              columns.substr(0, columns.size() - 1) +
                  ",\"keys\":{\" \":[7,0],\"\\\"\":[2,1],\"j\":[12,0]},\"confusions\":[[\"\\\"\",\"'\",1]]}");
    EXPECT_EQ(exportRecord(ExportFormat::Csv, run, true), csv);
}

}  // namespace
}  // namespace keylark
