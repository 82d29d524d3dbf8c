// The quit screen: its cells while it waits, the keys it ignores, ESC over
// and over, and the final screen it leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <malloc.h>

#include "drill/driver.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/recorded_run.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KEYLARK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEYLARK_TEST_ASAN 1
#endif
#endif

#ifdef KEYLARK_TEST_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace keylark {
namespace {

using fakes::FakeDevices;
using fakes::FakeTerminal;
using fakes::RecordedRun;
using fakes::rowAttributes;
using fakes::rowText;
using fakes::runRecorded;

const std::string glyph = "\x11\xC4\xD9";
using fakes::f1Key;

// Bytes of the heap in use now.
std::size_t liveHeapBytes() {
#ifdef KEYLARK_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The whole screen as text and attributes, written into by placements.
struct ExpectedScreen {
    std::array<std::string, 25> text;
    std::array<std::vector<std::uint8_t>, 25> attributes;
    ExpectedScreen() {
        text.fill(std::string(80, ' '));
        attributes.fill(std::vector<std::uint8_t>(80, 0x07));
    }
    void put(int row, int column, const std::string& characters, std::uint8_t attribute) {
        text[row - 1].replace(column - 1, characters.size(), characters);
        for (std::size_t i = 0; i < characters.size(); ++i) attributes[row - 1][column - 1 + i] = attribute;
    }
    std::string attributeRow(int row) const { return fakes::attributeHex(attributes[row - 1]); }
};

void expectScreen(const FakeTerminal& terminal, const ExpectedScreen& expected) {
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(rowText(terminal, row), expected.text[row - 1]);
        EXPECT_EQ(rowAttributes(terminal, row), expected.attributeRow(row));
    }
}

TEST(QuitScreen, EveryCellWhileItWaits) {
    FakeDevices fake;
    // 80 characters: the line fills row 14 to column 80, which the quit
    // screen leaves standing.
    const std::string line = "the quick brown fox jumps over the lazy dog, then naps under the old oak tree ok";
    ASSERT_EQ(line.size(), 80u);
    fake.drives['d']["keylrk.dta"].content = line + "\r\n";
    fake.type("\rtx\x1b\r");
    RecordedRun run = runRecorded(fake);
    ASSERT_EQ(run.looks.size(), 5u);

    ExpectedScreen expected;
    expected.put(1, 1, std::string(37, '-') + " KEYLARK TRAINER - a line-at-a-time drill ", 0x70);
    for (int row : {7, 11}) {
        expected.put(row, 66, "*", 0x8F);
        expected.put(row, 70, "*", 0x8F);
    }
    expected.put(8, 67, "\\", 0x07);
    expected.put(8, 69, "/", 0x07);
    expected.put(9, 64, "*", 0x8F);
    expected.put(9, 66, "-- --", 0x07);
    expected.put(9, 72, "*", 0x8F);
    expected.put(10, 67, "/", 0x07);
    expected.put(10, 69, "\\", 0x07);
    expected.put(14, 80, "k", 0x0F);
    // The typed row was blanked in bright over all 80 columns for the line.
    expected.put(16, 80, " ", 0x0F);
    expected.put(19, 62, "HIT", 0x07);
    expected.put(19, 66, glyph, 0xF0);
    // Two keys, one wrong; no line ended, so accuracy and speed stay as drawn.
    expected.put(22, 1, "Keystrokes     2                    09:05:08              Accuracy     100.00 %", 0x70);
    expected.put(23, 1, "Errors         1                   12-21-2024             Words/Minute   0.00  ", 0x70);
    expectScreen(run.looks[4], expected);
    EXPECT_FALSE(run.looks[4].cursorVisible);
    EXPECT_EQ(run.status, 0);
}

struct FinalCase {
    const char* name;
    std::string keys;  // 0.2 s apart; the quit screen's Enter follows
};

TEST(QuitScreen, EnterLeavesTheLastStatusLinesOnRowsOneAndTwo) {
    const std::vector<FinalCase> cases = {
        {"EscAtThePrompt", "\x1b"},
        {"EscDuringALine", "\rabx\rab\x1b"},
    };
    for (const FinalCase& row : cases) {
        SCOPED_TRACE(row.name);
        FakeDevices fake;
        fake.drives['d']["keylrk.dta"].content = "abc\r\n";
        fake.type(row.keys);
        fake.type("\r");
        RecordedRun run = runRecorded(fake);
        ASSERT_EQ(run.looks.size(), row.keys.size() + 1);
        const FakeTerminal& waiting = run.looks.back();
        const FakeTerminal& final = fake.terminal;

        EXPECT_EQ(run.status, 0);
        for (int line = 1; line <= 2; ++line) {
            EXPECT_EQ(rowText(final, line), rowText(waiting, 21 + line));
            EXPECT_EQ(rowAttributes(final, line), rowAttributes(waiting, 21 + line));
        }
        const std::string blankAttributes = rowAttributes(FakeTerminal{}, 1);
        for (int line = 3; line <= 25; ++line) {
            SCOPED_TRACE(testing::Message() << "row " << line);
            EXPECT_EQ(rowText(final, line), std::string(80, ' '));
            EXPECT_EQ(rowAttributes(final, line), blankAttributes);
        }
        EXPECT_TRUE(final.cursorVisible);
        EXPECT_EQ(final.cursorRow, 24);
        EXPECT_EQ(final.cursorColumn, 1);
        // The lesson file is closed as the quit screen is drawn.
        EXPECT_EQ(run.openFiles.back(), 0);
    }
}

TEST(QuitScreen, EscAtThePromptNeverOpensTheLessonAndKeepsTheStartingValues) {
    FakeDevices fake;
    fake.drives['d']["keylrk.dta"].content = "abc\r\n";
    fake.type("\x1b\r");
    std::vector<std::string> openedAtThePrompt;
    fake.onArrive = [&](const std::string& bytes) {
        if (bytes == "\x1b") openedAtThePrompt = fake.openedPaths;
    };
    int status = runKeylark(fake.devices());

    EXPECT_EQ(status, 0);
    EXPECT_FALSE(openedAtThePrompt.empty());
    EXPECT_EQ(fake.openedPaths, openedAtThePrompt);
    EXPECT_EQ(rowText(fake.terminal, 1, 1, 79),
              "Keystrokes     0                    09:05:07              Accuracy     100.00 %");
    EXPECT_EQ(rowText(fake.terminal, 2, 1, 79),
              "Errors         0                   12-21-2024             Words/Minute   0.00  ");
}

struct IgnoredCase {
    const char* name;
    std::vector<std::string> keys;  // each arriving on its own, 0.4 s apart
};

TEST(QuitScreen, KeysOtherThanEnterLeaveItAsItIs) {
    const std::vector<IgnoredCase> cases = {
        {"Letters", {"a", "Z", "5", " ", "~"}},
        {"ControlKeys", {"\x08", "\t", "\x7f", "\xe9"}},
        // The drill had begun, so F1 would pause if the quit screen had not
        // ended the drill.
        {"FunctionKeys", {f1Key, "\x1bOQ", "\x1b[A", f1Key}},
        {"Esc", {"\x1b"}},
        {"EscRepeated", {"\x1b", "\x1b", "\x1b"}},
    };
    for (const IgnoredCase& row : cases) {
        SCOPED_TRACE(row.name);
        FakeDevices fake;
        fake.drives['d']["keylrk.dta"].content = "abc\r\n";
        const std::int64_t gap = 400'000;
        fake.type("\r\x1b", gap);
        for (const std::string& key : row.keys) fake.press(key, gap);
        fake.type("\r", gap);
        RecordedRun run = runRecorded(fake);
        ASSERT_EQ(run.looks.size(), row.keys.size() + 3);

        const FakeTerminal& first = run.looks[2];
        for (std::size_t look = 3; look < run.looks.size(); ++look) {
            SCOPED_TRACE(testing::Message() << "look " << look);
            const FakeTerminal& terminal = run.looks[look];
            for (int line = 1; line <= 25; ++line) {
                SCOPED_TRACE(testing::Message() << "row " << line);
                EXPECT_EQ(rowAttributes(terminal, line), rowAttributes(first, line));
                if (line != 22) {
                    EXPECT_EQ(rowText(terminal, line), rowText(first, line));
                }
            }
            EXPECT_EQ(rowText(terminal, 22, 1, 36), rowText(first, 22, 1, 36));
            EXPECT_EQ(rowText(terminal, 22, 37, 44), clockText(fake.localTimeAt(run.times[look])));
            EXPECT_EQ(rowText(terminal, 22, 45, 80), rowText(first, 22, 45, 80));
        }
        EXPECT_EQ(rowText(first, 19, 62, 68), "HIT " + glyph);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(rowText(fake.terminal, 1, 1, 16), "Keystrokes     0");
    }
}

TEST(QuitScreen, EscOverAndOverKeepsTheStackAndTheHeapFlat) {
    FakeDevices fake;
    fake.drives['d']["keylrk.dta"].content = "abc\r\n";
    fake.type("\rab");
    fake.press("\x1b");
    // Each ESC is scripted as the one before it arrives, so the script stays
    // one entry long; a microsecond apart, each ESC is known as a lone ESC
    // when the next one comes.
    constexpr int presses = 100'000;
    int escapes = 0;
    std::uintptr_t stackAtTenth = 0;
    std::uintptr_t stackAtLast = 0;
    std::size_t heapAtThousandth = 0;
    std::size_t heapAtLast = 0;
    fake.onArrive = [&](const std::string& bytes) {
        if (bytes != "\x1b") return;
        ++escapes;
        // Every ESC after the first arrives in the same place: the quit
        // screen's wait, asleep. The address of this frame shows how deep
        // that wait stands.
        int probe = 0;
        auto here = reinterpret_cast<std::uintptr_t>(&probe);
        if (escapes == 10) stackAtTenth = here;
        if (escapes == 1'000) heapAtThousandth = liveHeapBytes();
        if (escapes == presses) {
            stackAtLast = here;
            heapAtLast = liveHeapBytes();
            fake.press("\r", 1);
        } else {
            fake.press("\x1b", 1);
        }
    };
    int status = runKeylark(fake.devices());
    fake.onArrive = nullptr;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(escapes, presses);
    EXPECT_TRUE(fake.scriptDone());
    EXPECT_NE(stackAtTenth, 0u);
    EXPECT_EQ(stackAtLast, stackAtTenth);
    // Even one byte kept per ESC would be 99 kB by the last one; the slack is
    // for the fake's own queues, which allocate and free a block now and then.
    EXPECT_LE(heapAtLast, heapAtThousandth + 4'096);
    EXPECT_EQ(rowText(fake.terminal, 1, 1, 16), "Keystrokes     2");
}

}  // namespace
}  // namespace keylark
