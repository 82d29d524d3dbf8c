// The drill end to end: the real binary in an 80x25 pseudo-terminal, read
// back through libvterm, from the start-up screen through a few keys, a pause
// and the quit screen to the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e/pty_harness.hpp"
#include "e2e/e2e_support.hpp"

namespace keylark::e2e {
namespace {

const std::string titleText = " KEYLARK TRAINER - a line-at-a-time drill ";
const std::string glyphText = "\u25C4\u2500\u2518";  // the Enter glyph on a UTF-8 terminal
const std::string f1Key = "\x1bOP";  // kf1 of xterm-256color

// The drill's looks on its terminal type.
void expectAttribute(const PtyTerminal& terminal, int row, int column, std::uint8_t attribute) {
    expectLook(terminal, "xterm-256color", row, column, attribute);
}

bool cellHas(const PtyTerminal& terminal, int row, int column, const std::string& text, bool blink) {
    ScreenCell cell = terminal.cell(row, column);
    return cell.text == text && cell.blink == blink;
}

TEST(DrillEndToEnd, StartUpKeysPauseQuitScreenAndEnd) {
    // 19 characters, centred from column 32.
    LessonFolder lesson(shortLesson);
    PtyOptions options;
    options.workingDirectory = lesson.path.string();
    PtyTerminal terminal(KEYLARK_BINARY, options);

    // The start-up screen and the begin prompt.
    ASSERT_TRUE(terminal.waitForText(13, 33, "Hit " + glyphText + " to Begin")) << terminal.rowText(13);
    // The frame may come in more than one read; the status panel's last cell
    // comes last.
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return t.cell(23, 79).background != -1; }));
    EXPECT_EQ(terminal.rowText(1, 1, 79), std::string(37, '-') + titleText);
    EXPECT_EQ(terminal.rowText(20, 1, 79),
              "Hit " + glyphText + " to Begin             Hit F1 to Stop/Restart             Hit ESC to Quit");
    EXPECT_EQ(terminal.rowText(22, 1, 16), "Keystrokes     0");
    EXPECT_EQ(terminal.rowText(22, 59, 79), "Accuracy     100.00 %");
    EXPECT_EQ(terminal.rowText(23, 1, 16), "Errors         0");
    EXPECT_EQ(terminal.rowText(23, 59, 79), "Words/Minute   0.00  ");
    EXPECT_EQ(terminal.rowText(22, 39, 39) + terminal.rowText(22, 42, 42), "::");
    EXPECT_EQ(terminal.rowText(23, 38, 38) + terminal.rowText(23, 41, 41), "--");
    struct Place {
        int row;
        int column;
        std::uint8_t attribute;
    };
    for (const Place& place :
         {Place{1, 1, 0x70}, Place{1, 79, 0x70}, Place{13, 33, 0x07}, Place{13, 37, 0xF0}, Place{13, 40, 0x07},
          Place{20, 1, 0x07}, Place{20, 5, 0x70}, Place{20, 34, 0x70}, Place{20, 69, 0x70}, Place{20, 72, 0x07},
          Place{22, 1, 0x70}, Place{22, 40, 0x70}, Place{23, 79, 0x70}, Place{12, 40, 0x07}})
        expectAttribute(terminal, place.row, place.column, place.attribute);
    EXPECT_FALSE(terminal.cursorVisible());

    // Enter begins: the instruction, the lesson line, and the keys under it,
    // a right one bright and a wrong one blinking in reverse.
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForText(14, 32, "the quick brown fox")) << terminal.rowText(14);
    EXPECT_EQ(terminal.rowText(12, 21, 61), "TYPE THE FOLLOWING LINE EXACTLY AS SHOWN:");
    EXPECT_EQ(terminal.rowText(13, 1, 80), std::string(80, ' '));
    expectAttribute(terminal, 14, 32, 0x0F);
    terminal.send("t");
    ASSERT_TRUE(terminal.waitForText(22, 1, "Keystrokes     1")) << terminal.rowText(22);
    terminal.send("x");
    ASSERT_TRUE(terminal.waitForText(23, 1, "Errors         1")) << terminal.rowText(23);
    EXPECT_EQ(terminal.rowText(16, 32, 34), "tx_");
    expectAttribute(terminal, 16, 32, 0x0F);
    expectAttribute(terminal, 16, 33, 0xF0);

    // F1 pauses: "F1" blinks, and keys typed meanwhile are lost.
    terminal.send(f1Key);
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return cellHas(t, 20, 34, "F", true); }));
    expectAttribute(terminal, 20, 34, 0xF0);
    expectAttribute(terminal, 20, 35, 0xF0);
    terminal.send("q");
    terminal.send(f1Key);
    ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return cellHas(t, 20, 34, "F", false); }));
    expectAttribute(terminal, 20, 34, 0x70);
    terminal.send("e");
    ASSERT_TRUE(terminal.waitForText(22, 1, "Keystrokes     3")) << terminal.rowText(22);
    EXPECT_EQ(terminal.rowText(16, 32, 35), "txe_");
    EXPECT_EQ(terminal.rowText(23, 1, 16), "Errors         1");

    // ESC: the quit screen, with the panel kept.
    terminal.send("\x1b");
    ASSERT_TRUE(terminal.waitForText(19, 62, "HIT " + glyphText)) << terminal.rowText(19);
    EXPECT_EQ(terminal.rowText(7, 64, 72), "  *   *  ");
    EXPECT_EQ(terminal.rowText(8, 64, 72), "   \\ /   ");
    EXPECT_EQ(terminal.rowText(9, 64, 72), "* -- -- *");
    EXPECT_EQ(terminal.rowText(10, 64, 72), "   / \\   ");
    EXPECT_EQ(terminal.rowText(11, 64, 72), "  *   *  ");
    EXPECT_EQ(terminal.rowText(14, 1, 80), std::string(80, ' '));
    EXPECT_EQ(terminal.rowText(1, 38, 79), titleText);
    expectAttribute(terminal, 7, 66, 0x8F);
    expectAttribute(terminal, 9, 66, 0x07);
    expectAttribute(terminal, 19, 62, 0x07);
    expectAttribute(terminal, 19, 66, 0xF0);

    // Enter ends: the status lines on rows 1 and 2, the cursor below, the
    // terminal as it was.
    terminal.send("\r");
    ASSERT_TRUE(terminal.waitForExit());
    EXPECT_TRUE(terminal.exitStatus().exited);
    EXPECT_EQ(terminal.exitStatus().code, 0);
    EXPECT_EQ(terminal.rowText(1, 1, 16), "Keystrokes     3");
    EXPECT_EQ(terminal.rowText(1, 59, 79), "Accuracy     100.00 %");
    EXPECT_EQ(terminal.rowText(2, 1, 16), "Errors         1");
    EXPECT_EQ(terminal.rowText(2, 59, 79), "Words/Minute   0.00  ");
    expectAttribute(terminal, 1, 1, 0x70);
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(terminal.rowText(row, 1, 80), std::string(80, ' ')) << row;
    EXPECT_EQ(terminal.cursorRow(), 24);
    EXPECT_EQ(terminal.cursorColumn(), 1);
    expectRestored(terminal);
}

// The keypad as the real program reads it through terminfo. On xterm it is
// in application mode: keypad Enter begins the drill and ends lines, its keys
// type their characters, and Ctrl-J is no Enter. The Linux console's entry
// gives its keypad 5 without Num Lock a string of its own (kb2).
TEST(DrillEndToEnd, KeypadKeysBeginTypeAndEndLines) {
    struct KeypadCase {
        const char* term;
        std::string keys;
        std::string typed;
    };
    const KeypadCase cases[] = {
        {"xterm-256color", "\x1bOq\x1bOk\x1bOr", "1+2"},
        {"linux", "\x1b[G", "5"},
    };
    for (const KeypadCase& row : cases) {
        SCOPED_TRACE(row.term);
        LessonFolder lesson("1+2\r\nnext\r\n");
        PtyOptions options;
        options.term = row.term;
        options.workingDirectory = lesson.path.string();
        PtyTerminal terminal(KEYLARK_BINARY, options);
        ASSERT_TRUE(terminal.waitForText(22, 1, "Keystrokes     0")) << terminal.rowText(22);
        ASSERT_TRUE(terminal.waitForText(13, 33, "Hit ")) << terminal.rowText(13);

        // Ctrl-J at the prompt, then keypad Enter (or Enter): had Ctrl-J
        // begun the drill, the keypad Enter would have ended its first line.
        terminal.send("\n");
        terminal.send(row.term == std::string("linux") ? "\r" : "\x1bOM");
        ASSERT_TRUE(terminal.waitForText(14, 40, "1+2")) << terminal.rowText(14);
        terminal.send(row.keys + "\n");
        std::string keystrokes = std::to_string(row.typed.size());
        ASSERT_TRUE(terminal.waitForText(22, 1, "Keystrokes     " + keystrokes)) << terminal.rowText(22);
        EXPECT_EQ(terminal.rowText(16, 40, 39 + static_cast<int>(row.typed.size())), row.typed);
        EXPECT_EQ(terminal.rowText(14, 40, 42), "1+2");

        terminal.send(row.term == std::string("linux") ? "\r" : "\x1bOM");
        ASSERT_TRUE(terminal.waitForText(14, 39, "next")) << terminal.rowText(14);
        terminal.send("\x1b");
        ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.exitStatus().code, 0);
        expectRestored(terminal);
    }
}

}  // namespace
}  // namespace keylark::e2e
