// The learning path at the front door: the progress through the course the
// history's runs make, and the lines the learner reads after the final
// screen of a run (what is passed, what comes next). The judging itself is progress/learning_path.hpp's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "progress/history_reads.hpp"
#include "progress/line_record.hpp"
#include "progress/learning_path.hpp"
#include "progress/run_record.hpp"
#include "progress/settings_file.hpp"

namespace keylark {

// The progress through lessons (in course order) that the history's groups
// of runs make. A group counts for the lesson of its number only when the
// names agree too, so the runs of a lesson the course has since numbered
// otherwise are passed over rather than judged against another lesson.
CourseProgress courseProgressFrom(std::span<const PathLesson> lessons, std::span<const CourseRunGroup> groups,
                                  const PassRule& rule);

// The lines after the final screen of a drill (progress/learning_path.hpp's
// afterRunLines), from the record the drill made, how the terminal ended
// and why the history could not take the run ("PATH: reason", empty when it
// took it or the run is kept out of it): none for a run kept out of the
// history, one the drill made no record of, one that could not run, or a
// run of the drives' keylrk.dta; the history's reason when it could not
// take the run. A run the history took has its slips among them
// (withSlipLines).
std::vector<std::string> linesAfterRun(const DrillRun& drill, const std::optional<RunToStore>& record,
                                       TerminalEnding ending, std::string_view recordProblem);

// The lines after the final screen with what the run's lines show, for a
// run the history took: the slip sentence (progress/review_text.hpp's
// slipSentence) before the lines of a file or a made lesson, with the keys
// a made lesson drilled ("Keys drilled: b e r") between; for a course
// lesson, whose three lines say what is passed and what comes next, the
// count of slips after its second line where there are any and it fits. At most three
// lines, each at most afterRunColumns.
std::vector<std::string> withSlipLines(std::vector<std::string> lines, LessonKind kind,
                                       const std::vector<LineRecord>& runLines, std::string_view drilledKeys);

}  // namespace keylark
