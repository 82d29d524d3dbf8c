// What the history keeps of a run, gathered by the drill as it goes: every
// line as it was shown with every key typed for it and its time, the lines
// ended, and the drilling time on the steady clock with the pauses taken
// out. Pure: the callers pass in the clock readings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.hpp"
#include "progress/line_record.hpp"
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
    std::int64_t pauses = 0;  // pauses finished so far

    // Every line ended by Enter, and the line on the screen now with the
    // keys typed for it so far.
    std::vector<LineRecord> lines;
    LineRecord line;
    bool lineShown = false;
    std::int64_t lineStartMicros = 0;
    std::int64_t pausedAtLineStart = 0;  // pausedMicros when the line was shown
    std::int64_t pausesAtLastKey = 0;  // pauses when the line's last key came
};

// The drill clock starts: the local time and the steady clock then.
void logDrillStart(RunLog& log, const LocalTime& now, std::int64_t nowMicros);
void logPauseStart(RunLog& log, std::int64_t nowMicros);
void logPauseEnd(RunLog& log, std::int64_t nowMicros);
// Drilling is over (the farewell screen comes, or the run ends); a pause
// under way ends with it. Only the first call counts.
void logDrillEnd(RunLog& log, std::int64_t nowMicros);

// A line (or a piece of one) is shown: the keys typed from now on are its,
// timed from now.
void logLineStart(RunLog& log, std::string_view asked, std::int64_t nowMicros);
// One key judged: expected is the lesson character at its place, empty past
// the end of the line. It counts in the true counts of keys and errors
// (keysTyped, errorsJudged), and joins the line shown with its time from the
// line's start, pauses taken out. The per-key counts are not made here, key
// by key against its place, but from the lines once the run is over
// (progress/run_lines.hpp), where one extra key does not make every key
// after it wrong.
void logKey(RunLog& log, std::string_view expected, char typed, std::int64_t nowMicros);
// A line (or piece of one) ended by Enter.
void logLine(RunLog& log);
// The lines of the run as it ends now: those ended by Enter, then the line
// on the screen when keys were typed for it, which ends here (it joins
// them; a key logged after this joins no line). Kept in the log, not copied.
const std::vector<LineRecord>& endRunLines(RunLog& log);

// Microseconds of drilling up to nowMicros, pauses taken out.
std::int64_t drillMicros(const RunLog& log, std::int64_t nowMicros);

}  // namespace keylark
