// The drill's settings and its one record of run state, with the small
// records it is made of. The bottom of the drill: every stage of the run
// includes this, and it includes no stage.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/number_text.hpp"
#include "drill/run_log.hpp"
#include "progress/run_record.hpp"

namespace keylark {

enum class PanelField { Keystrokes, Errors, Accuracy, WordsPerMinute };

// How many cells the text of each field took when it was last written. The
// start-up screen shows every field in six.
using PanelWidths = std::array<std::size_t, 4>;
inline constexpr PanelWidths startingPanelWidths{6, 6, 6, 6};

inline constexpr std::size_t longestLessonLine = 255;

// How the lines of a file end, as decided for it in a given state. The
// decision is kept while the file stays as it was, so that the reopen at its
// end need not look again.
struct LineEndDecision {
    FileIdentity file;
    bool lineFeedEnds = false;
};

// The open lesson file and its small read buffer; the file is streamed, never
// loaded whole.
struct LessonReader {
    int handle = -1;
    std::array<char, 4096> buffer{};
    std::size_t begin = 0;  // next unread byte in buffer
    std::size_t end = 0;  // one past the last byte read into buffer
    bool endOfData = false;  // nothing more to read from the file, or Ctrl-Z reached
    bool lineFeedEnds = false;  // a file without any carriage return
    bool afterLineEnd = false;  // the last line ended with a carriage return
    bool afterLineFeed = false;  // the last byte taken was a line feed of the line
    bool lineSinceOpen = false;  // a non-empty line was delivered since the last open
    std::optional<LineEndDecision> lineEnds;  // kept across closes and reopens
};

// Where the lesson comes from: the lesson table's names searched on the
// drives, or a file chosen by its path; and the open file.
struct LessonSource {
    std::array<std::string, 2> names{"keylrk.dta  ", ""};
    int lastIndex = 0;
    // Where each name was found ("c:keylrk.dta  "); empty when it was not.
    std::array<std::string, 2> paths;
    // A file chosen by its host path, drilled instead of searching the
    // table's names on the drives.
    std::optional<std::string> chosenPath;
    bool missing = false;
    LessonReader reader;
};

// Fixed at build time, but for errorBeepOff, which the command line's
// --no-beep can switch on.
struct DrillSettings {
    int normalForeground = 7;
    int normalBackground = 0;
    int brightOffset = 8;
    int blinkOffset = 16;
    bool showDiagnostics = false;
    bool errorBeepOff = false;
    bool keyNotesOff = true;
};

inline constexpr DrillSettings drillSettings{};

// The five color pairs, always derived from the four color settings.
struct DrillColors {
    ColorPair normalColors;
    ColorPair reverseColors;
    ColorPair brightColors;
    ColorPair blinkingReverseColors;
    ColorPair blinkingBrightColors;
};

constexpr DrillColors drillColors(const DrillSettings& s) {
    return {
        {s.normalForeground, s.normalBackground},
        {s.normalBackground, s.normalForeground},
        {s.normalForeground + s.brightOffset, s.normalBackground},
        {s.blinkOffset + s.normalBackground, s.normalForeground},
        {s.normalForeground + s.brightOffset + s.blinkOffset, s.normalBackground},
    };
}

// The fixed settings are known when the program is built, and so are their
// five pairs: white on black, black on white, bright white, and the two
// blinking ones; other settings move every pair with them.
static_assert(drillColors(drillSettings).normalColors == ColorPair{7, 0});
static_assert(drillColors(drillSettings).reverseColors == ColorPair{0, 7});
static_assert(drillColors(drillSettings).brightColors == ColorPair{15, 0});
static_assert(drillColors(drillSettings).blinkingReverseColors == ColorPair{16, 7});
static_assert(drillColors(drillSettings).blinkingBrightColors == ColorPair{31, 0});
static_assert(drillColors({2, 1, 8, 16}).blinkingBrightColors == ColorPair{26, 1});
static_assert(drillColors({2, 1, 8, 16}).blinkingReverseColors == ColorPair{17, 2});

// Fixed texts used by several parts of the drill.
inline constexpr std::string_view enterGlyph = "\x11\xC4\xD9";
inline constexpr std::string_view escText = "ESC";
inline constexpr std::string_view f1Text = "F1";
inline constexpr char cursorMark = '_';

// The run's one state record, zeroed at start and owned by the driver.
struct DrillState {
    DrillSettings settings = drillSettings;
    DrillColors colors = drillColors(drillSettings);

    KeyText key;
    bool drillStarted = false;

    // Drill clock.
    ClockTime start;
    ClockTime pauseStart;
    ClockTime pauseEnd;
    ClockTime pauseLength;
    ClockTime now;
    float elapsedSeconds = 0;
    float elapsedMinutes = 0;
    float accuracy = 0;
    float wordsPerMinute = 0;

    // Counters for the whole run.
    float keystrokes = 0;
    float errors = 0;
    float words = 0;

    int promptRow = 0;
    PanelWidths panelWidths = startingPanelWidths;

    LessonSource lesson;

    // The line being drilled.
    std::string currentLine;
    float position = 0;
    float column = 0;
    bool inWord = false;
    std::string expected;

    // What the history keeps of the run, gathered as it goes.
    RunLog runLog;
};

// Thrown by the key reader when ESC is pressed: every wait and its callers are
// abandoned, and the driver runs the quit screen.
struct QuitRequest {};

}  // namespace keylark
