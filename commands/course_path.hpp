// The learning path at the front door: the pass rule in effect, the
// progress through the course the history's runs make, and the lines the
// learner reads after the final screen of a run (what is passed, what comes
// next). The judging itself is progress/learning_path.hpp's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "progress/history_reads.hpp"
#include "progress/learning_path.hpp"
#include "progress/run_record.hpp"
#include "progress/settings_file.hpp"

namespace keylark {

// The rule that passes a lesson: --pass, else the settings file's pass,
// else the default (95 % over 10 lines).
PassRule passRuleInEffect(const CommandLine& line, const SettingChoices& fileChoices = {});

// The progress through lessons (in course order) that the history's groups
// of runs make. A group counts for the lesson of its number only when the
// names agree too, so the runs of a lesson the course has since numbered
// otherwise are passed over rather than judged against another lesson.
CourseProgress courseProgressFrom(std::span<const PathLesson> lessons, std::span<const CourseRunGroup> groups,
                                  const PassRule& rule);

// The lines after the final screen of a drill (progress/learning_path.hpp's
// afterRunLines), from the record the drill made, how the terminal ended
// and what recordDrillRun answered: none for a run kept out of the history,
// one the drill made no record of, one that could not run, or a run of the
// drives' keylrk.dta; the history's reason when it could not take the run.
std::vector<std::string> linesAfterRun(const DrillRun& drill, const std::optional<RunToStore>& record,
                                       TerminalEnding ending, const Answer& recorded);

// The words recordDrillRun writes before the history's reason.
inline constexpr std::string_view notRecordedWords = "this run was not recorded: ";

}  // namespace keylark
