/*
 * Runs the program in a pseudo-terminal for the suites and judges what its screen shows. One
 * helper plays a whole run, from the begin prompt to the exit, and hands back the lesson line it
 * saw. The two ways to start a StateRun share one state folder, so both work on the same history.
 * The look check turns a terminal type and an attribute into expected colors and flags through the
 * header's table, then compares one cell.
 */
#include "e2e/e2e_support.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace keylark::e2e {

namespace {

// The look of attribute on term, from the table; nothing when it lacks either.
std::optional<Look> lookOn(const std::string& term, std::uint8_t attribute) {
    for (const AttributeLook& look : attributeLooks) {
        if (look.attribute != attribute) continue;
        // On these, 0x0F is foreground 15 without bold; on xterm and linux it is foreground 7 with
        // bold.
        if (term == "xterm-256color" || term == "screen-256color" || term == "tmux-256color") return look.sixteenColors;
        if (term == "xterm" || term == "linux") return look.eightColors;
        if (term == "vt100") return look.noColors;
    }
    return std::nullopt;
}

}  // namespace

std::string trimmed(const std::string& row) {
    std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // substr takes a length, hence the + 1: "  ab " has first 2 and last 3, so 2 characters.
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

std::string firstLineShown(const PtyOptions& options) {
    PtyTerminal terminal(KEYLARK_BINARY, options);
    if (!terminal.waitForText(13, 33, beginText)) return "no begin prompt: " + terminal.rowText(13);
    terminal.send("\r");
    terminal.waitUntil([](const PtyTerminal& t) { return !trimmed(t.rowText(14)).empty(); });
    // Read before Esc, because the quit screen blanks row 14.
    std::string shown = trimmed(terminal.rowText(14));
    terminal.send("\x1b");
    terminal.waitForText(19, 62, "HIT");
    terminal.send("\r");
    terminal.waitForExit();
    return shown;
}

PtyOptions StateRun::options(const std::vector<std::string>& arguments) const {
    PtyOptions options;
    options.workingDirectory = drive.path.string();
    options.stateHome = state.path.string();
    options.arguments = arguments;
    return options;
}

PrintedRun StateRun::printed(const std::vector<std::string>& arguments) const {
    return runWithoutTerminal(KEYLARK_BINARY, arguments, {"XDG_STATE_HOME=" + state.path.string()});
}

void expectRestored(const PtyTerminal& terminal) {
    EXPECT_TRUE(sameTermios(terminal.termiosBefore(), terminal.termiosNow()))
        << "before: " << termiosText(terminal.termiosBefore()) << "\nafter:  " << termiosText(terminal.termiosNow());
    EXPECT_TRUE(terminal.cursorVisible());
}

void expectLook(const PtyTerminal& terminal, const std::string& term, int row, int column, std::uint8_t attribute) {
    SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
    std::optional<Look> look = lookOn(term, attribute);
    // A failed ASSERT returns from this function only, before look is dereferenced; the calling
    // test goes on.
    ASSERT_TRUE(look) << "no look of attribute " << int{attribute} << " on " << term;
    ScreenCell cell = terminal.cell(row, column);
    EXPECT_EQ(cell.foreground, look->foreground);
    EXPECT_EQ(cell.background, look->background);
    EXPECT_EQ(cell.bold, look->bold);
    EXPECT_EQ(cell.blink, look->blink);
    EXPECT_EQ(cell.reverse, look->reverse);
}

}  // namespace keylark::e2e
