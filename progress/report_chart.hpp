// The report's charts: one figure per practice day over the last 30 days,
// drawn as bars of block characters (or '#' in ASCII) over a labelled axis.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "progress/progress_report.hpp"
#include "progress/report_text.hpp"

namespace keylark {

// Rows of bars above the axis in each chart.
inline constexpr int chartRows = 6;

// One chart: a value per calendar day, oldest first (none on a day without
// practice), and the scale from low at the axis to high at the top row.
struct DayChart {
    std::string title;
    std::string firstDay;  // the local day of the first value
    std::vector<std::optional<double>> values;
    double low = 0;
    double high = 1;
    std::string barColor;  // SGR parameters of the bars
};

// The two charts of a report, words per minute and accuracy, over the
// chart's days up to the report's day.
DayChart wordsPerMinuteChart(const ProgressReport& report);
DayChart accuracyChart(const ProgressReport& report);

// The chart's lines, at most columns wide: the title, the rows of bars with
// the scale's labels at the top, the middle and the axis, the axis, and the
// dates of the first, middle and last day under it.
std::vector<std::string> chartLines(const DayChart& chart, const ReportStyle& style, int columns);

}  // namespace keylark
