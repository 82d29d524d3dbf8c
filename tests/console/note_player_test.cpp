#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/note_player.hpp"
#include "fakes/console_rig.hpp"
#include "fakes/fake_devices.hpp"

namespace keylark {
namespace {

using fakes::ToneEvent;

TEST(PlayerTicks, ExactTickBoundaries) {
    struct Case {
        std::int64_t micros;
        std::int64_t ticks;
    };
    for (Case c : {Case{0, 0}, Case{1716, 0}, Case{1717, 1}, Case{1'000'000, 582}, Case{2'048'000'000, 1'193'182},
                   Case{2'048'000'000'000'000LL, 1'193'182'000'000LL}}) {
        SCOPED_TRACE(c.micros);
        EXPECT_EQ(playerTicks(c.micros), c.ticks);
    }
    // tickStartMicros is the first reading that counts the tick.
    for (std::int64_t tick : {1LL, 13LL, 128LL, 582LL, 1'193'181LL, 1'193'183LL, 987'654'321'987LL}) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(playerTicks(tickStartMicros(tick)), tick);
        EXPECT_EQ(playerTicks(tickStartMicros(tick) - 1), tick - 1);
    }
}

TEST(NoteFrequency, TableValuesHalvedPerOctaveRoundedUp) {
    struct Case {
        int note;
        int toneHz;
    };
    for (Case c : {Case{1, 65}, Case{25, 262}, Case{32, 392}, Case{49, 1047}, Case{57, 1661}, Case{73, 4186},
                   Case{84, 7902}, Case{12, 123}}) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(noteFrequency(c.note), c.toneHz);
    }
}

// Lets the player run to its end, sleeping to each of its deadlines, as the
// key reader's idle loop does.
void playToTheEnd(Console& console, const fakes::FakeDevices& fake) {
    updatePlayer(console);
    while (auto deadline = playerDeadline(console)) {
        sleepForInput(console, *deadline - fake.now());
        updatePlayer(console);
    }
}

struct PlayerFixture : ::testing::Test, fakes::ConsoleRig {
    void playToTheEnd() { keylark::playToTheEnd(console, fake); }

    // The time a tick counted from startTick begins.
    static std::int64_t at(std::int64_t startTick, std::int64_t ticks) { return tickStartMicros(startTick + ticks); }
};

using NotePlayerTest = PlayerFixture;

TEST_F(NotePlayerTest, DrillSettingsMakeNoSound) {
    playMusic(console, "mb ms l64");
    EXPECT_TRUE(console.player.background);
    EXPECT_EQ(console.player.articulation, Articulation::Staccato);
    EXPECT_EQ(console.player.defaultLength, 64);
    EXPECT_EQ(console.player.tempo, 120);
    EXPECT_FALSE(console.player.playing);
    EXPECT_TRUE(fake.tones.empty());
}

TEST_F(NotePlayerTest, BeepsQueuedWhileOneSoundsMakeOneTone) {
    playMusic(console, "mb ms l64");
    fake.advance(1'000'000);  // mid-tick: the tone starts on tick 582
    beep(console);
    fake.advance(100'000);
    beep(console);
    EXPECT_EQ(fake.now(), 1'100'000);  // neither call waited
    playToTheEnd();
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{1'000'000, 800}, {at(582, 256), 0}}));
}

TEST_F(NotePlayerTest, EntriesFollowOnTheTickTimelineWhenUpdatesRunLate) {
    playMusic(console, "mb");
    beep(console);
    beep(console);
    fake.advance(tickStartMicros(200));
    updatePlayer(console);
    EXPECT_EQ(playerDeadline(console), tickStartMicros(256));
    // Long after the end: the tone stops when the update sees it, and a new
    // beep starts from now, not from where the old timeline ended.
    fake.advance(tickStartMicros(1000));
    std::int64_t late = fake.now();
    beep(console);
    EXPECT_EQ(playerDeadline(console), tickStartMicros(playerTicks(late) + 128));
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{0, 800}, {late, 0}, {late, 800}}));
}

TEST_F(NotePlayerTest, KeyNotesAndSilences) {
    playMusic(console, "mb ms l64");
    playNoteNumber(console, 32);
    playNoteNumber(console, 0);
    playNoteNumber(console, 57);
    EXPECT_EQ(fake.now(), 0);
    playToTheEnd();
    // 13 ticks of tone and 4 of silence, then 18 silent ticks for note 0.
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{0, 392}, {at(0, 13), 0}, {at(0, 35), 1661}, {at(0, 48), 0}}));
    EXPECT_EQ(fake.now(), at(0, 52));
}

TEST_F(NotePlayerTest, ForegroundCallsWaitForTheSoundBefore) {
    // A quarter note at the start settings: 253 ticks of tone, 36 silent.
    playNoteNumber(console, 49);
    EXPECT_EQ(fake.now(), at(0, 253));
    // The second beep waits out the silence and the first beep.
    beep(console);
    std::int64_t firstBeep = fake.now();
    EXPECT_EQ(firstBeep, at(0, 289));
    beep(console);
    EXPECT_EQ(fake.now(), at(289, 128));
    playToTheEnd();
    // Each foreground beep is a tone of its own.
    EXPECT_EQ(
        fake.tones,
        (std::vector<ToneEvent>{
            {0, 1047}, {at(0, 253), 0}, {firstBeep, 800}, {at(289, 128), 0}, {at(289, 128), 800}, {at(289, 256), 0}}));
}

TEST_F(NotePlayerTest, FullQueueWaitsUntilThePlayerStartsAnEntry) {
    playMusic(console, "mb");
    for (int i = 0; i < 257; ++i) beep(console);
    EXPECT_EQ(console.player.noteQueue.size(), 256u);
    EXPECT_EQ(fake.now(), 0);
    fake.bytesAt(20'000, "x");
    beep(console);
    EXPECT_EQ(fake.now(), at(0, 128));
    EXPECT_EQ(console.player.noteQueue.size(), 256u);
    EXPECT_TRUE(pollKey(console).isCharacter('x'));  // typed during the wait, kept
    playToTheEnd();
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{0, 800}, {at(0, std::int64_t{258} * 128), 0}}));
}

// A paste far larger than the input the console holds, arriving while a full
// queue holds the program: the console never holds more than inputHeldLimit
// bytes and leaves the rest in the terminal, and the wait is as long as
// ever. Afterwards every key comes out in the order pasted, one F1 among
// them although the limit cut its bytes in two and they were read a long
// while apart.
TEST_F(NotePlayerTest, APasteDuringAFullQueueWaitStaysInTheTerminal) {
    playMusic(console, "mb");
    for (int i = 0; i < 257; ++i) beep(console);
    std::string letters;
    while (letters.size() < 4 * inputHeldLimit) letters += static_cast<char>('a' + letters.size() % 26);
    std::string paste = letters;
    paste.insert(inputHeldLimit - 1, fakes::f1Key);
    fake.bytesAt(20'000, paste);
    std::size_t mostHeld = 0;
    fake.onRead = [&](std::size_t capacity) { mostHeld = std::max(mostHeld, console.keys.pending.size() + capacity); };

    beep(console);
    EXPECT_EQ(fake.now(), at(0, 128));
    EXPECT_LE(console.keys.pending.size(), inputHeldLimit);
    EXPECT_GT(console.keys.pending.size(), inputHeldLimit / 2);

    std::string typed;
    int f1Keys = 0;
    while (!fake.scriptDone() || !console.keys.pending.empty()) {
        fake.advance(100);  // 0.1 ms a key: the pasted keys are read seconds apart
        KeyText key = pollKey(console);
        if (key.isExtended(scanF1)) ++f1Keys;
        if (key.length == 1) typed += static_cast<char>(key.codes[0]);
    }
    EXPECT_LE(mostHeld, inputHeldLimit);
    EXPECT_EQ(f1Keys, 1);
    EXPECT_TRUE(typed == letters) << typed.size() << " keys of " << letters.size();
}

TEST_F(NotePlayerTest, BreakDuringAFullQueueWaitEndsTheProgram) {
    playMusic(console, "mb");
    for (int i = 0; i < 257; ++i) beep(console);
    fake.bytesAt(50'000, "\x03");
    EXPECT_THROW(beep(console), ProgramEnd);
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{0, 800}, {50'000, 0}}));
    EXPECT_EQ(fakes::rowText(fake.terminal, 2, 1, 8), "*Break* ");
    EXPECT_TRUE(fake.terminal.cursorVisible);
    EXPECT_EQ(fake.terminal.cursorRow, 3);
}

TEST_F(NotePlayerTest, BreakDuringAForegroundWaitOnlySilences) {
    beep(console);
    fake.bytesAt(50'000, "\x03");
    beep(console);
    EXPECT_EQ(fake.now(), 50'000);
    EXPECT_EQ(fake.tones, (std::vector<ToneEvent>{{0, 800}, {50'000, 0}, {50'000, 800}}));
    EXPECT_TRUE(pollKey(console).isCharacter(breakCode));
}

// Without a tone device the console rings the terminal bell for the beep,
// once for each continuous beep; with one it rings nothing. The tones go to
// the platform either way.
TEST(BeepBell, RingsOncePerContinuousBeepOnlyWithoutAToneDevice) {
    struct BellCase {
        const char* name;
        bool deviceOpen;
        std::string steps;  // b: beep, n: note 32, w: play to the end, o: the device opens
        int bells;
        int toneStarts;
    };
    const BellCase cases[] = {
        {"OneBeep", false, "b", 1, 1},
        {"BeepsBackToBackAreOneBeep", false, "bbb", 1, 1},
        {"BeepsApartRingEach", false, "bwb", 2, 2},
        {"NotesRingNothing", false, "nn", 0, 2},
        {"ABeepAfterANoteRings", false, "nb", 1, 2},
        {"WithADeviceNothingRings", true, "bwbnb", 0, 4},
        {"TheDeviceOpensLater", false, "bwob", 1, 2},
    };
    for (const BellCase& row : cases) {
        SCOPED_TRACE(row.name);
        fakes::FakeDevices fake;
        fake.toneAvailable = row.deviceOpen;
        Console console{fake.devices()};
        startConsole(console);
        playMusic(console, "mb l64");
        for (char step : row.steps) {
            if (step == 'b') beep(console);
            if (step == 'n') playNoteNumber(console, 32);
            if (step == 'w') playToTheEnd(console, fake);
            if (step == 'o') fake.toneAvailable = true;
        }
        playToTheEnd(console, fake);
        EXPECT_EQ(fake.terminal.bells, row.bells);
        EXPECT_EQ(std::count_if(fake.tones.begin(), fake.tones.end(), [](const ToneEvent& e) { return e.toneHz != 0; }),
                  row.toneStarts);
    }
}

TEST(MusicCommands, SettingsAndErrors) {
    struct Case {
        const char* name;
        std::string text;
        bool fails;
        bool background;
        Articulation articulation;
        int defaultLength;
    };
    const std::vector<Case> cases = {
        {"DrillText", "mb ms l64", false, true, Articulation::Staccato, 64},
        {"UpperCaseAndSeparators", " M;B ;L 16;", false, true, Articulation::Normal, 16},
        {"ForegroundAndNormal", "mb ms mf mn", false, false, Articulation::Normal, 4},
        {"Empty", "", false, false, Articulation::Normal, 4},
        {"LengthZero", "l0", true, false, Articulation::Normal, 4},
        {"LengthSixtyFive", "l65", true, false, Articulation::Normal, 4},
        {"LengthHuge", "l99999999999999999999", true, false, Articulation::Normal, 4},
        {"LengthMissing", "l", true, false, Articulation::Normal, 4},
        // Commands before the faulty one have taken effect.
        {"EarlierCommandsKept", "mb l8 l65 ms", true, true, Articulation::Normal, 8},
        {"NoteOutOfRange", "ms n85", true, false, Articulation::Staccato, 4},
        {"NoteMissing", "n;", true, false, Articulation::Normal, 4},
        {"UnknownCommand", "x", true, false, Articulation::Normal, 4},
        {"UnknownMode", "mq", true, false, Articulation::Normal, 4},
        {"ModeMissing", "m", true, false, Articulation::Normal, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices fake;
        Console console(fake.devices());
        startConsole(console);
        try {
            playMusic(console, c.text);
            EXPECT_FALSE(c.fails);
        } catch (const FatalError& error) {
            EXPECT_TRUE(c.fails);
            EXPECT_STREQ(error.what(), "Illegal function call");
        }
        EXPECT_EQ(console.player.background, c.background);
        EXPECT_EQ(console.player.articulation, c.articulation);
        EXPECT_EQ(console.player.defaultLength, c.defaultLength);
        EXPECT_TRUE(fake.tones.empty());
    }
}

TEST(MusicCommands, NotesAtLengthAndArticulation) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<NoteEntry> entries;  // the sounding one, then the queue
    };
    const std::vector<Case> cases = {
        {"QuarterNormal", "mb n49", {{253, 1047}, {36, 0}}},
        {"QuarterStaccato", "mb ms n49", {{217, 1047}, {72, 0}}},
        {"SixtyFourthStaccato", "mb ms l64 N25", {{13, 262}, {4, 0}}},
        {"SixtyFourthNormal", "mb l64 n25", {{15, 262}, {2, 0}}},
        {"Silence", "mb l64 n0", {{18, 0}}},
        {"WholeNote", "mb l1 n1", {{1015, 65}, {145, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDevices fake;
        Console console(fake.devices());
        startConsole(console);
        playMusic(console, c.text);
        std::vector<NoteEntry> entries;
        if (console.player.playing) entries.push_back(*console.player.playing);
        entries.insert(entries.end(), console.player.noteQueue.begin(), console.player.noteQueue.end());
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(NotePlayerTest, NoteNumberOutOfRange) {
    playMusic(console, "mb ms l64");
    for (int note : {85, -1}) {
        SCOPED_TRACE(note);
        try {
            playNoteNumber(console, note);
            ADD_FAILURE() << "no error";
        } catch (const FatalError& error) {
            EXPECT_STREQ(error.what(), "Illegal function call");
        }
    }
    EXPECT_FALSE(console.player.playing);
    EXPECT_TRUE(fake.tones.empty());
}

}  // namespace
}  // namespace keylark
