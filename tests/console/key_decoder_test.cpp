#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/key_decoder.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

// Keys as text for readable failures: "97" for a character, "0,59" for F1.
std::string keysText(const std::vector<KeyText>& keys) {
    std::string text;
    for (const KeyText& key : keys) {
        if (!text.empty()) text += ' ';
        text += key.length == 2 ? "0," + std::to_string(key.codes[1]) : std::to_string(key.codes[0]);
    }
    return text;
}

KeyText ch(int code) { return KeyText::character(static_cast<std::uint8_t>(code)); }
KeyText ext(int scanCode) { return KeyText::extended(static_cast<std::uint8_t>(scanCode)); }

// Bytes that arrive at a time, the keys the decoder then gives until it has
// none complete, and the deadline it reports afterwards.
struct Arrival {
    std::int64_t atMicros;
    std::string bytes;
    std::vector<KeyText> keys;
    std::optional<std::int64_t> deadline = std::nullopt;
};

struct DecodeCase {
    const char* name;
    std::vector<Arrival> arrivals;
};

// The key strings an xterm-like terminfo entry gives.
const std::vector<KeyString> xtermKeys = {
    {"\x1bOP", 59},   {"\x1bOQ", 60},   {"\x1bOR", 61},   {"\x1bOS", 62},   {"\x1b[15~", 63},
    {"\x1b[17~", 64}, {"\x1b[18~", 65}, {"\x1b[19~", 66}, {"\x1b[20~", 67}, {"\x1b[21~", 68},
    {"\x1bOA", 72},   {"\x1bOB", 80},   {"\x1bOD", 75},   {"\x1bOC", 77},
};

void runDecodeCases(const std::vector<KeyString>& terminalKeys, const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        setKeyStrings(decoder, terminalKeys);
        for (const Arrival& arrival : c.arrivals) {
            SCOPED_TRACE(arrival.atMicros);
            feedBytes(decoder, arrival.bytes, arrival.atMicros);
            std::vector<KeyText> keys;
            for (KeyText key = decodeKey(decoder, arrival.atMicros); !key.empty();
                 key = decodeKey(decoder, arrival.atMicros))
                keys.push_back(key);
            EXPECT_EQ(keysText(keys), keysText(arrival.keys));
            EXPECT_EQ(decoderDeadline(decoder), arrival.deadline);
        }
    }
}

TEST(KeyDecoder, SingleByteKeys) {
    runDecodeCases(
        xtermKeys,
        {
            {"Letter", {{0, "a", {ch(97)}}}},
            {"Enter", {{0, "\r", {ch(13)}}}},
            // A line feed on its own is Ctrl-J, which the drill ignores...
            {"LineFeedIsCtrlJ", {{0, "\n", {ch(10)}}}},
            // ...but CR LF is one Enter, even when the LF comes in a later read.
            {"CarriageReturnLineFeedIsOneEnter", {{0, "\r\n\n", {ch(13), ch(10)}}}},
            {"LineFeedAfterCarriageReturnLater", {{0, "\r", {ch(13)}}, {500, "\n", {}}, {900, "\n", {ch(10)}}}},
            {"LineFeedAfterAKeyIsCtrlJ", {{0, "\ra\n", {ch(13), ch(97), ch(10)}}}},
            {"Backspaces", {{0, "\x7f\b", {ch(8), ch(8)}}}},
            {"TabAndControlLetters", {{0, "\t\x01\x1a", {ch(9), ch(1), ch(26)}}}},
            {"BreakRequest", {{0, "\x03", {ch(3)}}}},
            {"CtrlAtIsTheNulKey", {{0, std::string(1, '\0'), {ext(3)}}}},
            {"TypedWhileBusyKeepsOrder",
             {{0, "ab\x1bOPc\x1b[Bd", {ch(97), ch(98), ext(59), ch(99), ext(80), ch(100)}}}},
        });
}

TEST(KeyDecoder, FunctionAndCursorKeys) {
    runDecodeCases(xtermKeys,
                   {
                       {"F1FromTerminfo", {{0, "\x1bOP", {ext(59)}}}},
                       {"F1InCsiForms", {{0, "\x1b[11~\x1b[P\x1b[1P", {ext(59), ext(59), ext(59)}}}},
                       {"F4InCsiForm", {{0, "\x1b[14~", {ext(62)}}}},
                       {"LinuxConsoleF1AndF5", {{0, "\x1b[[A\x1b[[E", {ext(59), ext(63)}}}},
                       {"F5AndF10", {{0, "\x1b[15~\x1b[21~", {ext(63), ext(68)}}}},
                       {"ArrowsCsi", {{0, "\x1b[A\x1b[B\x1b[D\x1b[C", {ext(72), ext(80), ext(75), ext(77)}}}},
                       {"ArrowsSs3", {{0, "\x1bOA\x1bOB\x1bOD\x1bOC", {ext(72), ext(80), ext(75), ext(77)}}}},
                       // Ctrl-F1 must not pass for F1; it and other unknown keys are NUL, 0.
                       {"CtrlF1IsUnknown", {{0, "\x1b[1;5P", {ext(0)}}}},
                       {"UnknownCsiSwallowedWhole", {{0, "\x1b[2~x\x1b[200~", {ext(0), ch(120), ext(0)}}}},
                       {"UnknownSs3", {{0, "\x1bOz", {ext(0)}}}},
                   });
}

// The numeric keypad in application mode (smkx on xterm, screen and tmux):
// Enter is Enter, the digits and operators type their characters.
TEST(KeyDecoder, ApplicationKeypad) {
    runDecodeCases(xtermKeys,
                   {
                       {"EnterIsEnter", {{0, "\x1bOM", {ch(13)}}}},
                       {"Digits",
                        {{0,
                          "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
                          {ch('0'), ch('1'), ch('2'), ch('3'), ch('4'), ch('5'), ch('6'), ch('7'), ch('8'), ch('9')}}}},
                       {"Operators",
                        {{0,
                          "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX",
                          {ch('*'), ch('+'), ch(','), ch('-'), ch('.'), ch('/'), ch('=')}}}},
                       {"SplitAcrossReads", {{0, "\x1bO", {}, 25000}, {1000, "M", {ch(13)}}}},
                       // Keypad Enter sends no line feed: one after it is Ctrl-J.
                       {"LineFeedAfterKeypadEnter", {{0, "\x1bOM\n", {ch(13), ch(10)}}}},
                   });
}

// What the terminal's own entry says its keypad keys send. A key that sends
// what a cursor or editing key sends stays that key; the application
// keypad's letters name their key whatever the entry calls it.
TEST(KeyDecoder, KeypadKeysOfTheTerminal) {
    struct TerminalCase {
        const char* name;
        std::vector<KeyString> keys;
        std::vector<DecodeCase> cases;
    };
    const std::vector<TerminalCase> terminals = {
        // The Linux console's keypad 5 without Num Lock (kb2).
        {"OwnString", {{"\x1b[G", 0, '5'}}, {{"CentreTypesFive", {{0, "\x1b[G", {ch('5')}}}}}},
        // Eterm: ka1 is Home, ka3 Page Up and kb2 Begin.
        {"CursorKeysStayCursorKeys",
         {{"\x1b[7~", 71},
          {"\x1b[5~", 73},
          {"\x1bOu", 76},
          {"\x1b[7~", 0, '7'},
          {"\x1b[5~", 0, '9'},
          {"\x1bOu", 0, '5'}},
         {{"HomePageUpAndBegin", {{0, "\x1b[7~\x1b[5~\x1bOu", {ext(71), ext(73), ext(76)}}}},
          {"OtherKeypadKeysType", {{0, "\x1bOq\x1bOM", {ch('1'), ch(13)}}}}}},
        // A vt100 calls its keypad 1 ka1 and its 0 kc1; a VT52 sends ESC ?.
        {"LettersNameTheKey",
         {{"\x1bOq", 0, '7'}, {"\x1bOp", 0, '1'}, {"\x1b?q", 0, '7'}, {"\x1b?M", 0, 13}},
         {{"VtOneAndZero", {{0, "\x1bOq\x1bOp\x1b?q\x1b?M", {ch('1'), ch('0'), ch('1'), ch(13)}}}}}},
        // A keypad minus sending what other terminals send for F4.
        {"BeforeTheAlternates", {{"\x1bOS", 0, '-'}}, {{"MinusNotF4", {{0, "\x1bOS", {ch('-')}}}}}},
        // A keypad key sending what the terminal's own F1 sends stays F1.
        {"FunctionKeyWins", {{"\x1bOP", 0, '/'}, {"\x1bOP", 59}}, {{"StillF1", {{0, "\x1bOP", {ext(59)}}}}}},
    };
    for (const TerminalCase& terminal : terminals) {
        SCOPED_TRACE(terminal.name);
        runDecodeCases(terminal.keys, terminal.cases);
    }
}

TEST(KeyDecoder, EscapeTiming) {
    runDecodeCases(
        xtermKeys,
        {
            {"LoneEscapeOnlyAfterTheWait", {{1000, "\x1b", {}, 26000}, {25999, "", {}, 26000}, {26000, "", {ch(27)}}}},
            {"SequenceSplitAcrossReads", {{0, "\x1b", {}, 25000}, {5000, "[", {}, 30000}, {10000, "A", {ext(72)}}}},
            // Each byte restarts the wait, so a slow link still gives one key.
            {"EachByteRestartsTheWait", {{0, "\x1b", {}, 25000}, {20000, "[1", {}, 45000}, {40000, "5~", {ext(63)}}}},
            {"EscapeEscape", {{0, "\x1b\x1b", {ch(27)}, 25000}, {25000, "", {ch(27)}}}},
            // ESC with a letter at once is Alt-x: one unknown key, no ESC.
            {"AltLetterIsOneUnknownKey", {{0, "\x1bx", {ext(0)}}}},
            {"AltLetterInALaterRead", {{0, "\x1b", {}, 25000}, {24999, "x", {ext(0)}}}},
            // A letter that came only after the wait follows a lone ESC, even
            // when nothing polled in between.
            {"LetterAfterTheWaitFollowsEscape", {{0, "\x1b", {}, 25000}, {30000, "x", {ch(27), ch(120)}}}},
            {"EscapeThenEnter", {{0, "\x1b\r", {ch(27), ch(13)}}}},
            {"EscapeThenDelete", {{0, "\x1b\x7f", {ch(27), ch(8)}}}},
            // ESC [ and ESC O with nothing after them are Alt-[ and Alt-Shift-O.
            {"AltBracketGivenUp", {{0, "\x1b[", {}, 25000}, {25000, "", {ext(0)}}}},
            {"AltShiftOGivenUp", {{0, "\x1bO", {}, 25000}, {25000, "", {ext(0)}}}},
            // A sequence cut off after its parameters leaks none of them.
            {"CutOffParametersSwallowed", {{0, "\x1b[1;5", {}, 25000}, {25000, "", {ext(0)}}}},
            {"BrokenOffByControlByte", {{0, "\x1b[12\r", {ext(0), ch(13)}}}},
            {"PendingAfterWholeKeysStillWaits", {{0, "a\x1b", {ch(97)}, 25000}, {30000, "", {ch(27)}}}},
        });
}

TEST(KeyDecoder, MultiByteCharacters) {
    runDecodeCases(xtermKeys,
                   {
                       {"TwoByteCharacter", {{0, "\xc3\xa9x", {ch(0xc3), ch(120)}}}},
                       {"ThreeByteCharacter", {{0, "\xe2\x82\xac", {ch(0xe2)}}}},
                       {"FourByteCharacter", {{0, "\xf0\x9f\x98\x80", {ch(0xf0)}}}},
                       {"SplitCharacter", {{0, "\xe2\x82", {}, 25000}, {3000, "\xac", {ch(0xe2)}}}},
                       // A Latin-1 terminal sends the byte alone: it is a key of its own.
                       {"LoneLeadByteBeforeLetter",
                        {{0,
                          "\xe9"
                          "a",
                          {ch(0xe9), ch(97)}}}},
                       {"LoneLeadByteAfterTheWait", {{0, "\xe9", {}, 25000}, {25000, "", {ch(0xe9)}}}},
                       {"StrayContinuationByte", {{0, "\xa9", {ch(0xa9)}}}},
                   });
}

TEST(KeyDecoder, TerminalKeyStringsComeFirst) {
    // A console whose F1 is ESC [ M, and whose left arrow is Ctrl-H.
    std::vector<KeyString> consoleKeys = {{"\x1b[M", 59}, {"\b", 75}};
    runDecodeCases(consoleKeys,
                   {
                       {"OwnF1", {{0, "\x1b[M", {ext(59)}}}},
                       {"AlternatesStillKnown", {{0, "\x1bOP\x1b[A", {ext(59), ext(72)}}}},
                       {"BackspaceStaysBackspace", {{0, "\b", {ch(8)}}}},
                   });
    // Without the terminal's string, ESC [ M begins a mouse report.
    runDecodeCases(xtermKeys, {{"UnknownWithoutTheTerminalString", {{0, "\x1b[M", {}, 25000}, {25000, "", {ext(0)}}}}});
}

// What a terminal sends besides keys, and Alt chords, never types a byte:
// each is one unknown key, swallowed whole.
TEST(KeyDecoder, SequencesSwallowedWhole) {
    const std::string longOpen = "\x1b]52;c;" + std::string(2000, 'a');
    runDecodeCases(xtermKeys,
                   {
                       {"AltPunctuationDigitAndBlank",
                        {{0,
                          "\x1b;\x1b"
                          "1\x1b \x1b~",
                          {ext(0), ext(0), ext(0), ext(0)}}}},
                       {"AltUtf8Character", {{0, "\x1b\xc3\xa9x", {ext(0), ch(120)}}}},
                       {"AltUtf8CharacterSplit", {{0, "\x1b\xe2\x82", {}, 25000}, {1000, "\xac", {ext(0)}}}},
                       {"OscEndedByBell", {{0, "\x1b]0;title\x07x", {ext(0), ch(120)}}}},
                       {"OscEndedBySt", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\x", {ext(0), ch(120)}}}},
                       {"DcsApcAndPm", {{0, "\x1bP1$r0m\x1b\\\x1b_app\x1b\\\x1b^pm\x07", {ext(0), ext(0), ext(0)}}}},
                       {"SosEndedBySt", {{0, "\x1bXstart of string\x1b\\x", {ext(0), ch(120)}}}},
                       {"SosEndedByBell", {{0, "\x1bXab\x07x", {ext(0), ch(120)}}}},
                       {"StringSplitAcrossReads",
                        {{0, "\x1b]0;ti", {}, 25000}, {1000, "tle\x1b", {}, 26000}, {2000, "\\a", {ext(0), ch(97)}}}},
                       // An ESC that is not the start of ST ends the string and is a key.
                       {"StringBrokenOffByAKey", {{0, "\x1b]0;ab\x1bOPx", {ext(0), ext(59), ch(120)}}}},
                       {"StringGivenUpAfterTheWait",
                        {{0, "\x1b]0;ab\r", {}, 25000}, {25000, "", {ext(0)}}, {26000, "x", {ch(120)}}}},
                       // A long string is swallowed in parts as it comes, up to its end...
                       {"LongStringInParts",
                        {{0, longOpen, {ext(0)}}, {1000, std::string(3000, 'b') + "\x07x", {ext(0), ch(120)}}}},
                       // ...or until it has been left open for the escape wait.
                       {"LongStringLeftOpen", {{0, longOpen, {ext(0)}}, {26000, "x", {ch(120)}}}},
                       {"LongStringBrokenOffAtOnce", {{0, longOpen, {ext(0)}}, {1000, "\x1bOPx", {ext(59), ch(120)}}}},
                       {"X10MouseReport", {{0, "\x1b[M !!x", {ext(0), ch(120)}}}},
                       {"X10MouseReportOfAnyBytes", {{0, std::string("\x1b[M\x1b\x07\xff") + "z", {ext(0), ch(122)}}}},
                       {"X10MouseReportSplit", {{0, "\x1b[M ", {}, 25000}, {1000, "!!", {ext(0)}}}},
                       {"X10MouseReportCutOff", {{0, "\x1b[M #", {}, 25000}, {25000, "", {ext(0)}}}},
                       {"SgrMouseReports", {{0, "\x1b[<0;12;5M\x1b[<0;12;5m", {ext(0), ext(0)}}}},
                   });
}

// A console on the fake devices, started as the program starts it.
struct ConsoleFixture : ::testing::Test, fakes::ConsoleRig {
    // Every key the polls deliver until one comes back empty.
    std::vector<KeyText> pollAll() {
        std::vector<KeyText> keys;
        for (KeyText key = pollKey(console); !key.empty(); key = pollKey(console)) keys.push_back(key);
        return keys;
    }
};

using PollKey = ConsoleFixture;

TEST_F(PollKey, EmptyWhenNothingWaitsAndNeverWaits) {
    EXPECT_TRUE(pollKey(console).empty());
    fake.bytesAt(0, "\r\x1bOPa");
    EXPECT_EQ(keysText(pollAll()), keysText({ch(13), ext(59), ch(97)}));
    EXPECT_EQ(fake.now(), 0);
    EXPECT_EQ(fake.waits, 0u);
}

TEST_F(PollKey, EscapeTimingFollowsTheSteadyClock) {
    fake.bytesAt(1000, "\x1b[");
    fake.bytesAt(2000, "D");
    fake.bytesAt(50000, "\x1b");
    fake.advance(1000);
    EXPECT_TRUE(pollKey(console).empty());
    fake.advance(1000);
    EXPECT_EQ(keysText(pollAll()), keysText({ext(75)}));
    // The wait counts from when the poll read the byte.
    fake.advance(48000);
    EXPECT_TRUE(pollKey(console).empty());
    fake.advance(escapeWaitMicros - 1);
    EXPECT_TRUE(pollKey(console).empty());
    fake.advance(1);
    EXPECT_EQ(keysText(pollAll()), keysText({ch(27)}));
}

TEST(FunctionKeyTexts, DeliveredInsteadOfTheKey) {
    struct Case {
        const char* name;
        int key;
        std::string text;
        std::string pressed;
        std::vector<KeyText> expected;
    };
    const std::vector<Case> cases = {
        {"TextOneCharacterPerPoll", 2, "ab", "\x1bOQ", {ch(97), ch(98)}},
        {"EmptyTextGivesTheKey", 2, "", "\x1bOQ", {ext(60)}},
        {"OtherKeysUntouched", 2, "ab", "\x1bOP\x1bOR", {ext(59), ext(61)}},
        {"F10", 10, "z", "\x1b[21~", {ch(122)}},
        {"KeysTypedAfterFollowTheText", 2, "ab", "\x1bOQx\x1bOQ", {ch(97), ch(98), ch(120), ch(97), ch(98)}},
        {"OnlyFifteenBytesKept",
         1,
         "0123456789abcdefgh",
         "\x1bOP",
         {ch('0'), ch('1'), ch('2'), ch('3'), ch('4'), ch('5'), ch('6'), ch('7'), ch('8'), ch('9'), ch('a'), ch('b'),
          ch('c'), ch('d'), ch('e')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices caseFake;
        Console caseConsole(caseFake.devices());
        startConsole(caseConsole);
        setFunctionKeyText(caseConsole, c.key, c.text);
        caseFake.bytesAt(0, c.pressed);
        std::vector<KeyText> keys;
        for (KeyText key = pollKey(caseConsole); !key.empty(); key = pollKey(caseConsole)) keys.push_back(key);
        EXPECT_EQ(keysText(keys), keysText(c.expected));
    }
}

TEST_F(PollKey, FunctionKeyNumberOutOfRange) {
    for (int key : {0, 11, -1}) {
        SCOPED_TRACE(key);
        setFunctionKeyText(console, 3, "old");
        try {
            setFunctionKeyText(console, key, "x");
            ADD_FAILURE() << "no error";
        } catch (const FatalError& error) {
            EXPECT_STREQ(error.what(), "Illegal function call");
        }
        EXPECT_EQ(console.functionKeys.texts[2], "old");
    }
}

TEST_F(PollKey, SettingATextBlanksRowTwentyFiveInPlace) {
    moveTo(console.screen, 25, 1);
    setColors(console.screen, 14, 1);
    writeField(console.screen, "F1 labels", false);
    setColors(console.screen, 2, 4);
    moveTo(console.screen, 7, 33);
    setFunctionKeyText(console, 1, "");
    presentScreen(console);
    EXPECT_EQ(fakes::rowText(fake.terminal, 25), std::string(80, ' '));
    EXPECT_EQ(fakes::rowAttributes(fake.terminal, 25, 1, 3), "42 42 42");
    EXPECT_EQ(fakes::rowAttributes(fake.terminal, 25, 78, 80), "42 42 42");
    EXPECT_EQ(console.screen.row, 7);
    EXPECT_EQ(console.screen.column, 33);
    EXPECT_EQ(fakes::rowText(fake.terminal, 24), std::string(80, ' '));  // nothing scrolled
}

TEST_F(PollKey, HideKeyLineChangesNothing) {
    moveTo(console.screen, 25, 1);
    writeField(console.screen, "keep", false);
    moveTo(console.screen, 3, 3);
    presentScreen(console);
    std::size_t drawn = fake.terminal.cellsDrawn;
    hideKeyLine(console);
    presentScreen(console);
    EXPECT_EQ(fakes::rowText(fake.terminal, 25, 1, 4), "keep");
    EXPECT_EQ(fake.terminal.cellsDrawn, drawn);
    EXPECT_EQ(console.screen.row, 3);
}

TEST_F(PollKey, BreakSilencesAndCancelsAText) {
    playMusic(console, "mb");
    setFunctionKeyText(console, 2, "abcd");
    fake.bytesAt(0, "\x1bOQ");
    EXPECT_EQ(keysText({pollKey(console)}), keysText({ch(97)}));
    beep(console);
    beep(console);
    fake.bytesAt(40000, "\x03x");
    fake.advance(40000);
    EXPECT_EQ(keysText(pollAll()), keysText({ch(3), ch(120)}));
    EXPECT_EQ(fake.tones, (std::vector<fakes::ToneEvent>{{0, 800}, {40000, 0}}));
    EXPECT_FALSE(console.player.playing);
    EXPECT_TRUE(console.player.noteQueue.empty());
}

}  // namespace
}  // namespace keylark
