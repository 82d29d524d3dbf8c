// The measurements of one run of keylark in its pseudo-terminal: start-up,
// the quiet while it waits (beside clock_floor, the least a program with a
// clock of seconds does), the answers to right and wrong keys (beside
// raw_echo, the least a program that answers keys does), and its memory,
// also while a paste far larger than the input it holds waits for it.
#pragma once

#include <string>
#include <vector>

#include "big_lesson.hpp"
#include "session.hpp"

#ifndef KEYLARK_BINARY
#define KEYLARK_BINARY "keylark"
#endif

namespace keylark::bench {

struct Options {
    int runs = 5;
    double idleSeconds = 10;
    int keysPerKind = 200;
    int startsPerRun = 10;  // starts of keylark and of raw_echo, in turn
    std::string binary = KEYLARK_BINARY;
    std::string echoBinary;  // raw_echo
    std::string floorBinary;  // clock_floor
    std::string jsonPath;
    bool trace = false;
    int bigLessonMiB = 1024;  // the size of the big lesson; 0: not measured
    int concurrentDrills = 100;  // drills ending at once over one history; 0: not run
};

struct IdleFigures {
    double cpuPercent = notMeasured;
    double bytesPerSecond = notMeasured;
    double burstsPerSecond = notMeasured;
    double wakeupsPerSecond = notMeasured;
    double floorCpuPercent = notMeasured;  // clock_floor's, in the same window
    double floorWakeupsPerSecond = notMeasured;
    std::vector<std::string> output;  // the window's output, burst by burst
};

struct KeyAnswer {
    bool answered = false;
    double latencyMicros = notMeasured;  // key written to first byte read
    long long bytes = 0;  // the whole answer, bells included
    long bells = 0;
    std::vector<std::string> output;  // the answer, burst by burst
};

// A paste of wrong keys, 100 MiB, offered for a few seconds to a drill that
// has just begun: the wrong keys' beeps soon fill the queue and hold the
// program, and then how much the terminal took and what the program holds.
struct PasteFigures {
    double takenMiB = notMeasured;  // of the paste, by the terminal
    double peakKiB = notMeasured;  // VmHWM once the paste was offered
    double anonymousKiB = notMeasured;  // RssAnon then
};

// One start of keylark and one of raw_echo, each from the spawn to its
// settled first screen, timed one after the other.
struct StartTime {
    double wallMs = notMeasured;  // from the spawn to the settled first screen
    double cpuMs = notMeasured;  // processor time of every thread by then
    double minorFaults = notMeasured;  // page faults served from memory by then
};

struct StartPair {
    StartTime keylark;  // the begin prompt drawn and the output settled
    StartTime floor;  // raw_echo: "ready" written and the output settled
};

// The memory of the drill, read at one moment: what is resident, and how
// much of it is the program's alone.
struct MemoryFigures {
    double peakKiB = notMeasured;  // VmHWM: the most resident at any moment
    double residentKiB = notMeasured;  // Rss now, shared libraries' pages included
    double proportionalKiB = notMeasured;  // Pss: each shared page divided among its users
    double privateKiB = notMeasured;  // Private_Clean + Private_Dirty: pages no other process maps
    double privateDirtyKiB = notMeasured;  // Private_Dirty: pages written by this process alone
    double anonymousKiB = notMeasured;  // RssAnon: heap, stack, written library data
};

struct RunFigures {
    bool promptShown = false;
    double firstByteMs = notMeasured;
    double firstFrameMs = notMeasured;  // the begin prompt drawn and the output settled
    std::vector<StartPair> starts;
    IdleFigures promptIdle;
    IdleFigures lineIdle;
    std::vector<KeyAnswer> rightKeys;
    std::vector<KeyAnswer> wrongKeys;
    std::vector<KeyAnswer> echoKeys;
    MemoryFigures memory;  // just before ESC
    double echoPeakKiB = notMeasured;
    PasteFigures paste;
    BigLessonFigures bigLesson;
    bool endedCleanly = false;
    std::vector<std::string> notes;
};

// What the screen shows: the start-up screen complete with the begin prompt
// on row 13; a fresh lesson line, its text on row 14 and on row 16 nothing
// but the cursor mark; the farewell screen waiting for Enter.
bool beginPromptShown(const e2e::PtyTerminal& screen);
bool freshLineShown(const e2e::PtyTerminal& screen);
bool farewellShown(const e2e::PtyTerminal& screen);
// The lesson line shown on row 14, without its leading and trailing blanks.
std::string lessonLineText(const e2e::PtyTerminal& screen);
// The text without its leading and trailing blanks.
std::string trimmed(const std::string& text);

// One run of keylark from start to end, with the lesson in lessonDirectory
// (its working directory, drive a:).
RunFigures runKeylark(const Options& options, const std::string& lessonDirectory);

}  // namespace keylark::bench
