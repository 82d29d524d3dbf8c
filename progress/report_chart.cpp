#include "progress/report_chart.hpp"

#include <algorithm>
#include <cmath>

#include "progress/calendar.hpp"

namespace keylark {
namespace {

// The practice days' values laid out on the chart's calendar days; none on
// a day without the figure.
std::vector<std::optional<double>> valuesByDay(const ProgressReport& report, const std::string& firstDay,
                                               std::optional<double> PracticeDay::*figure) {
    std::vector<std::optional<double>> values(chartDays);
    const auto first = dayNumber(firstDay);
    for (const PracticeDay& day : report.days) {
        const auto number = dayNumber(day.localDay);
        if (!first || !number) continue;
        const std::int64_t index = *number - *first;
        if (index >= 0 && index < chartDays) values[static_cast<std::size_t>(index)] = day.*figure;
    }
    return values;
}

// The top of a scale from 0 that holds top: 1, 2, 3, 4, 5, 6 or 8 times a
// power of ten, so that the labels at the top and the middle read well.
double roundScaleTop(double top) {
    if (!(top > 0) || !std::isfinite(top)) return 10;
    const double magnitude = std::pow(10.0, std::floor(std::log10(top)));
    for (double step : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (step * magnitude >= top) return step * magnitude;
    return 10 * magnitude;
}

// A label of the scale: whole numbers as they are, others to one decimal.
std::string scaleLabel(double value) { return decimalText(value, value == std::floor(value) ? 0 : 1, 8); }

// The character of a cell of a bar that reaches fill (0-1) into it.
std::string barCell(double fill, bool bottomRow, const ReportStyle& style) {
    if (!style.utf8) return fill >= 0.5 ? "#" : fill > 0 ? "." : " ";
    static const char* const eighths[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    int eighth = static_cast<int>(std::lround(fill * 8));
    // A bar above the axis always shows, however short.
    if (eighth == 0 && fill > 0 && bottomRow) eighth = 1;
    return eighths[eighth];
}

// The month and day of a local day: "12-24".
std::string shortDay(const std::string& localDay) { return localDay.size() == 10 ? localDay.substr(5) : localDay; }

}  // namespace

DayChart wordsPerMinuteChart(const ProgressReport& report) {
    DayChart chart;
    chart.title = "Words per minute by day, last 30 days";
    chart.firstDay = shiftedDay(report.today, 1 - chartDays);
    chart.values = valuesByDay(report, chart.firstDay, &PracticeDay::wordsPerMinute);
    double top = 0;
    for (const auto& value : chart.values)
        if (value) top = std::max(top, *value);
    chart.high = roundScaleTop(top);
    chart.barColor = "36";
    return chart;
}

DayChart accuracyChart(const ProgressReport& report) {
    DayChart chart;
    chart.title = "Accuracy by day, percent, last 30 days";
    chart.firstDay = shiftedDay(report.today, 1 - chartDays);
    chart.values = valuesByDay(report, chart.firstDay, &PracticeDay::accuracy);
    // From the ten below the lowest day up to 100, so that the lowest bar
    // still shows and the usual 90s are not squeezed into the top row.
    double lowest = 100;
    for (const auto& value : chart.values)
        if (value) lowest = std::min(lowest, *value);
    chart.low = std::clamp(std::ceil(lowest / 10) * 10 - 10, 0.0, 90.0);
    chart.high = 100;
    chart.barColor = "32";
    return chart;
}

std::vector<std::string> chartLines(const DayChart& chart, const ReportStyle& style, int columns) {
    const std::string top = scaleLabel(chart.high);
    const std::string middle = scaleLabel((chart.low + chart.high) / 2);
    const std::string bottom = scaleLabel(chart.low);
    // Labels of three columns at least, so that the bars of both charts line up.
    const int labelWidth = std::max({3, textColumns(top), textColumns(middle), textColumns(bottom)});
    const int days = static_cast<int>(chart.values.size());
    // Each day gets one to three columns; with more than one, the last stays
    // blank between the bars.
    const int dayWidth = std::clamp((columns - labelWidth - 2) / std::max(days, 1), 1, 3);
    const int barWidth = dayWidth == 1 ? 1 : dayWidth - 1;

    std::vector<std::string> lines{painted(chart.title, "1", style)};
    const double span = chart.high - chart.low;
    for (int row = chartRows; row >= 1; --row) {
        const std::string label = row == chartRows ? top : row == chartRows / 2 ? middle : "";
        std::string line = padLeft(label, labelWidth) + " " + (style.utf8 ? (label.empty() ? "│" : "┤") : "|");
        std::string bars;
        for (const auto& value : chart.values) {
            std::string cell = " ";
            if (value && span > 0) {
                const double height = std::clamp((*value - chart.low) / span * chartRows, 0.0, double(chartRows));
                cell = barCell(std::clamp(height - (row - 1), 0.0, 1.0), row == 1, style);
            }
            std::string bar;
            for (int i = 0; i < barWidth; ++i) bar += cell;
            bars += cell == " " ? bar : painted(bar, chart.barColor, style);
            bars.append(static_cast<std::size_t>(dayWidth - barWidth), ' ');
        }
        line += bars;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }

    std::string axis = padLeft(bottom, labelWidth) + " " + (style.utf8 ? "┼" : "+");
    for (int i = 0; i < days * dayWidth; ++i) axis += style.utf8 ? "─" : "-";
    lines.push_back(axis);

    // The dates under the first, the middle and the last day's bar.
    std::string dates(static_cast<std::size_t>(labelWidth + 2 + days * dayWidth), ' ');
    auto place = [&](int day, int alignment) {
        const std::string text = shortDay(shiftedDay(chart.firstDay, day));
        const int barStart = labelWidth + 2 + day * dayWidth;
        int start = alignment < 0 ? barStart
            : alignment > 0       ? barStart + barWidth - static_cast<int>(text.size())
                                  : barStart + barWidth / 2 - static_cast<int>(text.size()) / 2;
        start = std::clamp(start, 0, static_cast<int>(dates.size() - text.size()));
        dates.replace(static_cast<std::size_t>(start), text.size(), text);
    };
    place(0, -1);
    place(days / 2, 0);
    place(days - 1, 1);
    while (dates.ends_with(' ')) dates.pop_back();
    lines.push_back(dates);
    return lines;
}

}  // namespace keylark
