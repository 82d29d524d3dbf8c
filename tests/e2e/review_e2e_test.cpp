// What the learner really got wrong, end to end: the real binary in a
// pseudo-terminal with a temporary XDG_STATE_HOME drills a line typed with
// one extra key. The panel counts the drill's errors, as ever; the lines
// after the final screen, --review and the history's confusions tell of one
// extra key. --keys makes the same lesson for the same seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/number_text.hpp"
#include "e2e/e2e_support.hpp"
#include "e2e/printed_run.hpp"
#include "e2e/pty_harness.hpp"
#include "fakes/temp_folder.hpp"

namespace keylark::e2e {
namespace {

const std::string slipLine = "fff jjj fff jjj fff jjj fff jjj";

TEST(ReviewEndToEnd, OneExtraKeyIsOneSlip) {
    StateRun run;
    run.drive.write("slip.txt", slipLine + "\r\n");
    const std::string lesson = (run.drive.path / "slip.txt").string();
    {
        PtyTerminal terminal(KEYLARK_BINARY, run.options({lesson}));
        ASSERT_TRUE(terminal.waitForText(13, 33, beginText)) << terminal.rowText(13);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) { return trimmed(t.rowText(14)) == slipLine; }))
            << terminal.rowText(14);
        // An extra j at position 8, then the rest of the line right.
        terminal.send("fff jjjj" + slipLine.substr(7));
        ASSERT_TRUE(terminal.waitForText(22, 11, formatField(countTemplate, 32.0f))) << terminal.rowText(22);
        // The drill judges each key at its own place: 13 errors.
        EXPECT_TRUE(terminal.waitForText(23, 11, formatField(countTemplate, 13.0f))) << terminal.rowText(23);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitUntil([](const PtyTerminal& t) {
            return t.rowText(16).find_first_not_of(" _") == std::string::npos;
        })) << terminal.rowText(16);
        terminal.send("\x1b");
        ASSERT_TRUE(terminal.waitForText(19, 62, "HIT")) << terminal.rowText(19);
        terminal.send("\r");
        ASSERT_TRUE(terminal.waitForExit());
        EXPECT_EQ(terminal.rowText(2, 11, 16), formatField(countTemplate, 13.0f));
        std::string below;
        for (int row = 3; row <= 5; ++row) below += trimmed(terminal.rowText(row)) + "\n";
        EXPECT_EQ(below,
                  "1 slip: an extra j (the drill counted 13 errors). See: keylark --review\n"
                  "Recorded. Your progress: keylark --stats\n\n");
    }
    const PrintedRun review = run.printed({"--review"});
    EXPECT_EQ(review.status, 0) << review.standardError;
    EXPECT_NE(review.standardOutput.find("an extra j"), std::string::npos) << review.standardOutput;
    // As asked, with a gap over the extra key, and as typed.
    EXPECT_NE(review.standardOutput.find("asked fff jjj  fff jjj fff jjj fff jjj\n"
                                         "  typed fff jjjj fff jjj fff jjj fff jjj\n"
                                         "               +\n"),
              std::string::npos)
        << review.standardOutput;
    const PrintedRun stats = run.printed({"--stats"});
    EXPECT_EQ(stats.status, 0) << stats.standardError;
    EXPECT_EQ(stats.standardOutput.find("for space"), std::string::npos) << stats.standardOutput;
    EXPECT_NE(stats.standardOutput.find("No wrong keys"), std::string::npos) << stats.standardOutput;
    const PrintedRun json = run.printed({"--stats", "--format=json"});
    EXPECT_NE(json.standardOutput.find("\"slips_extra\":1"), std::string::npos) << json.standardOutput;
    // Its keys and confusions of the slips: the twelve j's all right, no
    // confusion at all.
    EXPECT_NE(json.standardOutput.find("\"j\":[12,0]"), std::string::npos) << json.standardOutput;
    EXPECT_NE(json.standardOutput.find("\"confusions\":[]"), std::string::npos) << json.standardOutput;
    const PrintedRun csv = run.printed({"--stats", "--format=csv"});
    EXPECT_NE(csv.standardOutput.find(",slips_substituted,slips_extra,slips_missed,slips_swapped,"), std::string::npos)
        << csv.standardOutput;
    const PrintedRun missing = run.printed({"--review", "2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.standardOutput, "");
}

// The lesson of named keys: q and z make most of its letters, and the same
// seed makes the same lines.
TEST(ReviewEndToEnd, NamedKeysMakeTheSameLinesForTheSameSeed) {
    const auto firstLine = [](const std::vector<std::string>& arguments) {
        StateRun run;
        return firstLineShown(run.options(arguments));
    };
    const std::string first = firstLine({"--keys=qz", "--seed", "1"});
    EXPECT_EQ(firstLine({"--keys=qz", "--seed", "1"}), first);
    std::size_t letters = 0;
    std::size_t named = 0;
    for (char c : first) {
        if (c == ' ') continue;
        ++letters;
        named += c == 'q' || c == 'z';
    }
    ASSERT_GT(letters, 0u) << first;
    EXPECT_GE(named * 10, letters * 6) << first;
}

}  // namespace
}  // namespace keylark::e2e
