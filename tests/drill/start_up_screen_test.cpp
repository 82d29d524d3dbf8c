// The start-up screen, the begin prompt and the instruction line, seen on the
// fake terminal of whole runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drill/driver.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/recorded_run.hpp"

namespace keylark {
namespace {

using fakes::FakeDevices;
using fakes::FakeTerminal;
using fakes::RecordedRun;
using fakes::rowAttributes;
using fakes::rowText;
using fakes::runRecorded;

// Three code page 437 bytes, one for each cell, which a UTF-8 terminal shows as ◄─┘. Expected rows
// hold these raw codes, so the glyph counts as three columns.
const std::string glyph = "\x11\xC4\xD9";
using fakes::f1Key;

// A row as the terminal should show it: texts laid end to end from column 1,
// each in its attribute, the rest of the 80 columns blank in restAttribute.
struct Piece {
    // One byte stands for one column, so the length of the text is its width on the screen.
    std::string text;
    std::uint8_t attribute;
};

// Attributes are kept as the text attributeHex makes, so they compare directly with what
// rowAttributes returns.
struct ExpectedRow {
    std::string text;
    std::string attributes;
};

// Appends text and attributes in step, then brings both to 80 columns. With no pieces the whole
// row is blank in restAttribute. The pieces must fit in 80 columns, because resize also cuts what
// goes beyond.
ExpectedRow layRow(const std::vector<Piece>& pieces, std::uint8_t restAttribute) {
    std::vector<std::uint8_t> attributes;
    ExpectedRow row;
    for (const Piece& piece : pieces) {
        row.text += piece.text;
        attributes.insert(attributes.end(), piece.text.size(), piece.attribute);
    }
    attributes.resize(80, restAttribute);
    row.text.resize(80, ' ');
    row.attributes = fakes::attributeHex(attributes);
    return row;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// An attribute byte has the background in its high half, the foreground in its low half and
// blinking in bit 7. Foreground 2 on background 1 gives 0x12, reversed 0x21, and blinking 0x21 +
// 0x80 = 0xA1.
struct LayoutCase {
    const char* name;
    DrillSettings settings;
    std::uint8_t normal;
    std::uint8_t reverse;
    std::uint8_t blinkingReverse;
};

TEST(StartUpScreen, EveryCellWhileThePromptWaits) {
    DrillSettings greenOnBlue;
    greenOnBlue.normalForeground = 2;
    greenOnBlue.normalBackground = 1;
    const std::vector<LayoutCase> cases = {
        {"FixedSettings", drillSettings, 0x07, 0x70, 0xF0},
        {"GreenOnBlue", greenOnBlue, 0x12, 0x21, 0xA1},
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        FakeDevices fake;
        fake.drives['d']["keylrk.dta"].content = "abc\r\n";
        // Enter leaves the prompt; the Escape and Enter that follow end the run. The first look is
        // taken before this key, so it still shows the prompt.
        fake.type("\r");
        fake.type("\x1b\r");
        RecordedRun run = runRecorded(fake, layout.settings);
        ASSERT_EQ(run.looks.size(), 3u);
        const FakeTerminal& terminal = run.looks[0];  // at 0.2 s, 09:05:07.2

        const std::uint8_t n = layout.normal;
        const std::uint8_t r = layout.reverse;
        // Every row starts out blank and only those with text are replaced, so a stray character
        // anywhere else fails too. The vector counts from 0: rows[12] is terminal row 13.
        std::vector<ExpectedRow> rows(25, layRow({}, n));
        // 37 dashes and the 42 characters of the title fill 79 columns; column 80 stays in the
        // normal attribute.
        rows[0] = layRow({{std::string(37, '-') + " KEYLARK TRAINER - a line-at-a-time drill ", r}}, n);
        rows[12] = layRow({{blanks(32) + "Hit ", n}, {glyph, layout.blinkingReverse}, {" to Begin", n}}, n);
        rows[19] = layRow({{"Hit ", n},
                           {glyph, r},
                           {" to Begin" + blanks(13) + "Hit ", n},
                           {"F1", r},
                           {" to Stop/Restart" + blanks(13) + "Hit ", n},
                           {"ESC", r},
                           {" to Quit", n}},
                          n);
        // 16 characters and 20 blanks put the clock in columns 37 to 44, the range the next test
        // leaves out when it compares this row.
        rows[21] = layRow({{"Keystrokes     0" + blanks(20) + "09:05:07" + blanks(14) + "Accuracy     100.00 %", r}},
                          n);
        // The two blanks at the end carry the reverse bar to column 79, level with the row above.
        rows[22] = layRow({{"Errors         0" + blanks(19) + "12-21-2024" + blanks(13) + "Words/Minute   0.00  ", r}},
                          n);
        for (int row = 1; row <= 25; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_EQ(rowText(terminal, row), rows[row - 1].text);
            EXPECT_EQ(rowAttributes(terminal, row), rows[row - 1].attributes);
        }
        EXPECT_FALSE(terminal.cursorVisible);
        EXPECT_TRUE(fake.tones.empty());
        EXPECT_EQ(run.status, 0);
    }
}

TEST(StartUpScreen, KeysAtThePromptChangeNothingButTheClockRuns) {
    FakeDevices fake;
    fake.drives['d']["keylrk.dta"].content = "abc\r\n";
    // 0.4 s apart, so no key comes in the moment after a change of the clock.
    const std::int64_t gap = 400'000;
    fake.type("a", gap);
    for (const char* key : {"Z", "5", " ", "\x08", "\t", "\x7f"}) fake.type(key, gap);
    // These keys arrive as sequences that begin with the Escape byte, so this also checks that
    // they are not taken for Escape itself, which would leave the prompt.
    for (const std::string& key : {f1Key, std::string("\x1bOQ"), std::string("\x1b[A")}) fake.press(key, gap);
    fake.type("\r", gap);
    fake.type("x", gap);
    fake.type("\x1b\r", gap);
    RecordedRun run = runRecorded(fake);
    // Thirteen inputs give fourteen looks: one before each input and one more at the end.
    ASSERT_EQ(run.looks.size(), 14u);
    // Counted from 0, Enter is input 10, after ten keys that must do nothing. Look 10 therefore
    // still shows the prompt, and look 11 is the first without it.
    const std::size_t enter = 10;

    const FakeTerminal& first = run.looks[0];
    for (std::size_t look = 1; look <= enter; ++look) {
        SCOPED_TRACE(testing::Message() << "look " << look);
        const FakeTerminal& terminal = run.looks[look];
        for (int row = 1; row <= 25; ++row) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            if (row == 22) {
                EXPECT_EQ(rowText(terminal, 22, 1, 36), rowText(first, 22, 1, 36));
                EXPECT_EQ(rowText(terminal, 22, 45, 80), rowText(first, 22, 45, 80));
                EXPECT_EQ(rowAttributes(terminal, 22), rowAttributes(first, 22));
                // The expected time is worked out from the moment of this look, so the clock must
                // be right at every look and not just at the last.
                EXPECT_EQ(rowText(terminal, 22, 37, 44), clockText(fake.localTimeAt(run.times[look])));
            } else {
                EXPECT_EQ(rowText(terminal, row), rowText(first, row));
                EXPECT_EQ(rowAttributes(terminal, row), rowAttributes(first, row));
            }
        }
    }
    // 4.4 s after 09:05:07 the clock has moved on four times.
    EXPECT_EQ(rowText(run.looks[enter], 22, 37, 44), "09:05:11");

    // After Enter: the prompt row is blank, the instruction stands on row 12,
    // and the legend and the starting values of the panel are as drawn.
    const FakeTerminal& drilling = run.looks[enter + 1];
    ExpectedRow blankRow = layRow({}, 0x07);
    EXPECT_EQ(rowText(drilling, 13), blankRow.text);
    EXPECT_EQ(rowAttributes(drilling, 13), blankRow.attributes);
    ExpectedRow instruction = layRow({{blanks(20) + "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:", 0x07}}, 0x07);
    EXPECT_EQ(rowText(drilling, 12), instruction.text);
    EXPECT_EQ(rowAttributes(drilling, 12), instruction.attributes);
    for (int row : {1, 20, 23}) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(rowText(drilling, row), rowText(first, row));
        EXPECT_EQ(rowAttributes(drilling, row), rowAttributes(first, row));
    }
    // The clock has moved on since the first look, so row 22 is compared around it. The "x" comes
    // only after this look, so the counts still have their starting values.
    EXPECT_EQ(rowText(drilling, 22, 1, 36), rowText(first, 22, 1, 36));
    EXPECT_EQ(rowText(drilling, 22, 45, 80), rowText(first, 22, 45, 80));
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace keylark
