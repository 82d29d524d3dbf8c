// What the history keeps of a run, gathered by the drill as it goes: every
// key judged against the character it was asked for, the lines ended, and
// the drilling time on the steady clock with the pauses taken out. Pure:
// the callers pass in the clock readings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// The lesson of a run as the history names it: the keylrk.dta of the drive
// search, a course lesson by number and name, or a file by its path.
struct LessonIdentity {
    LessonKind kind = LessonKind::Drives;
    std::optional<int> number;
    std::string name = "keylrk.dta";
};

// The name of a file drilled by its path, or of the drive search without one.
LessonIdentity lessonIdentity(const std::optional<std::string>& lessonPath);

struct RunLog {
    RunToStore record;  // the lesson, the start, the per-key counts and lines so far
    bool began = false;  // the drill clock has started
    bool failed = false;  // the run ended in the fatal stop
    std::int64_t startMicros = 0;
    std::int64_t pausedMicros = 0;  // finished pauses
    std::int64_t pauseStartMicros = -1;  // a pause under way, else -1
    std::int64_t endMicros = -1;  // drilling ended (ESC), else -1
};

// The drill clock starts: the local time and the steady clock then.
void logDrillStart(RunLog& log, const LocalTime& now, std::int64_t nowMicros);
void logPauseStart(RunLog& log, std::int64_t nowMicros);
void logPauseEnd(RunLog& log, std::int64_t nowMicros);
// Drilling is over (the farewell screen comes, or the run ends); a pause
// under way ends with it. Only the first call counts.
void logDrillEnd(RunLog& log, std::int64_t nowMicros);

// One key judged: expected is the lesson character at its place, empty past
// the end of the line. Only characters 32-126 have counts of their own; a key
// with nothing printable expected counts in the true counts of keys and
// errors alone (keysTyped, errorsJudged).
void logKey(RunLog& log, std::string_view expected, char typed);
// A line (or piece of one) ended by Enter.
void logLine(RunLog& log);

// Microseconds of drilling up to nowMicros, pauses taken out.
std::int64_t drillMicros(const RunLog& log, std::int64_t nowMicros);

}  // namespace keylark
