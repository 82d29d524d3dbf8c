// The progress report as text: the summary, the best run of each course
// lesson, the charts of the last 30 days, the keyboard with its confusions,
// the miss rates by finger and hand with the confusions of one finger and of
// neighbours, and the last runs as a table. Pure: the figures come in, lines go out.
#pragma once

#include <string>
#include <vector>

#include "progress/progress_report.hpp"
#include "progress/report_text.hpp"

namespace keylark {

// The line shown instead of a report when the history holds no run.
inline constexpr std::string_view emptyHistoryText =
    "No runs recorded yet: finish a drill and your progress shows here (keylark --list shows the course).";

// The line shown instead of the best and latest figures while no run has
// ended a line.
inline constexpr std::string_view noFiguresText =
    "No line ended yet: speed and accuracy show once a run ends its first line.";

// The whole report, every line ended by '\n' and at most reportColumns(style)
// columns wide.
std::string reportText(const ProgressReport& report, const ReportStyle& style);

// The parts of the report, each a list of lines without their ends.
std::vector<std::string> summaryLines(const ProgressReport& report, const ReportStyle& style);
std::vector<std::string> courseLines(const ProgressReport& report, const ReportStyle& style, int columns);
std::vector<std::string> lastRunsLines(const ProgressReport& report, const ReportStyle& style, int columns);

// How a run's lesson is named in the report: "lesson 3 top-row", the
// file's path, "weak keys", the keys of --keys ("keys qz") or the bundled
// lesson's name.
std::string lessonLabel(const StoredRun& run);

}  // namespace keylark
