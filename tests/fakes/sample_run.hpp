// A run record as a long drill leaves it: every key asked for, a few hundred
// confusions, figures in every field. For tests and benchmarks of the
// history.
#pragma once

#include "progress/run_record.hpp"

namespace keylark::fakes {

inline RunToStore sampleRun(int confusionCount = 200) {
    RunToStore run;
    run.startedAt = {2026, 12, 24, 9, 5, 23, 250'000, 3'600};
    run.endedAt = {2026, 12, 24, 9, 35, 2, 0, 3'600};
    run.drillSeconds = 1'712.5;
    run.ending = RunEnding::Farewell;
    run.lessonKind = LessonKind::Course;
    run.lessonNumber = 7;
    run.lessonName = "Top row: q w e r t y";
    run.lessonHash = 0x0123456789abcdefULL;
    run.lines = 120;
    run.keystrokes = 4'800;
    run.errors = 151;
    run.accuracy = 96.85416793823242f;
    run.wordsPerMinute = 33.63f;
    for (int code = firstKeyCode; code <= lastKeyCode; ++code)
        keyCount(run, static_cast<char>(code)) = {40 + code % 17, code % 5};
    // Distinct pairs, none of a character with itself.
    for (int i = 0; i < confusionCount; ++i) {
        int expected = i % 95;
        int typed = (expected + 1 + (i * 7 + i / 95) % 94) % 95;
        run.confusions[{static_cast<char>(firstKeyCode + expected), static_cast<char>(firstKeyCode + typed)}] = 1 +
            i % 3;
    }
    return run;
}

}  // namespace keylark::fakes
