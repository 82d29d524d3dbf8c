#include "progress/report.hpp"

#include <algorithm>

#include "progress/finger_analysis.hpp"
#include "progress/report_chart.hpp"
#include "progress/report_keyboard.hpp"

namespace keylark {
namespace {

constexpr int labelColumns = 16;
// Lesson names take the room a table leaves them, from this many columns up
// to that many.
constexpr int narrowestLessonName = 6;
constexpr int widestLessonName = 40;

// Runs are counted in a column of six, or as wide as the longest count
// needs up to widestRunCount; a count longer still is shown in exponent form.
constexpr int runColumns = 6;
constexpr int widestRunCount = 10;

int runCountColumns(std::int64_t longest) {
    return std::clamp(textColumns(std::to_string(longest)) + 1, runColumns, widestRunCount);
}

std::string runCountText(std::int64_t runs, int columns) { return padLeft(countText(runs, columns - 1), columns); }

std::string totalsLine(std::string_view label, const PracticeTotals& totals, int countColumns) {
    return padRight(label, labelColumns) + runCountText(totals.runs, countColumns) + "  " +
        padLeft(durationText(totals.drillSeconds, 10), 10);
}

// A local day from the history as it reads, cut to the ten columns of
// "2024-12-24" should a damaged history hold something else.
std::string dayText(const std::string& localDay, const ReportStyle& style) { return fitText(localDay, 10, style); }

std::string speedText(float wordsPerMinute) { return padLeft(decimalText(wordsPerMinute, 2, 7), 7) + " wpm"; }
std::string accuracyText(float accuracy) { return padLeft(decimalText(accuracy, 2, 6), 6) + " %"; }

// "2024-12-24 09:05" of "2024-12-24T09:05:23+01:00"; only "12-24 09:05" when
// short; a text of another form as far as it fits.
std::string startedText(const std::string& startedAt, bool shortForm, const ReportStyle& style) {
    if (startedAt.size() < 16 || startedAt[10] != 'T') return fitText(startedAt, shortForm ? 11 : 16, style);
    return printableName(startedAt.substr(shortForm ? 5 : 0, shortForm ? 5 : 10) + " " + startedAt.substr(11, 5),
                         style);
}

std::string heading(std::string_view text, const ReportStyle& style) { return painted(text, "1", style); }

// A sentence of the report's own (ASCII, of words shorter than a line) over
// as many lines of at most columns as it needs, broken between words.
std::vector<std::string> wrappedLines(std::string_view text, int columns) {
    std::vector<std::string> lines{""};
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        if (!lines.back().empty() && textColumns(lines.back()) + 1 + textColumns(word) > columns) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
    }
    return lines;
}

// Widens a table's column to wanted, as far as room allows, and takes what
// it took from room.
void widen(int& column, int wanted, int& room) {
    const int extra = std::clamp(wanted - column, 0, room);
    column += extra;
    room -= extra;
}

}  // namespace

std::string lessonLabel(const StoredRun& run) {
    if (run.lessonKind == lessonKindName(LessonKind::Course))
        return "#" + (run.lessonNumber ? std::to_string(*run.lessonNumber) : std::string("?")) + " " + run.lessonName;
    // A lesson of keys the learner named is called by them ("keys qz"); the
    // weak-key lesson's name says nothing (older runs kept its file's path).
    if (run.lessonKind == lessonKindName(LessonKind::Weak))
        return run.lessonName.starts_with("keys ") ? run.lessonName : "weak keys";
    return run.lessonName;
}

std::vector<std::string> summaryLines(const ProgressReport& report, const ReportStyle& style) {
    std::vector<std::string> lines{heading("keylark progress report, " + printableName(report.today, style), style),
                                   ""};
    const int countColumns = runCountColumns(
        std::max({report.todayTotals.runs, report.weekTotals.runs, report.allTotals.runs}));
    lines.push_back(padRight("", labelColumns) + padLeft("Runs", countColumns) + "  " + padLeft("Practice", 10));
    lines.push_back(totalsLine("Today", report.todayTotals, countColumns));
    lines.push_back(totalsLine("Last 7 days", report.weekTotals, countColumns));
    lines.push_back(totalsLine("All", report.allTotals, countColumns));
    lines.push_back("");
    // The best and latest figures are of the runs that ended a line.
    if (!report.latestMeasured) {
        for (std::string& line : wrappedLines(noFiguresText, reportColumns(style))) lines.push_back(std::move(line));
        return lines;
    }
    const std::string noSpeed(11, ' ');
    lines.push_back(padRight("Best speed", labelColumns) + speedText(report.bestWordsPerMinute.value) + "  " +
                    std::string(8, ' ') + "  " + dayText(report.bestWordsPerMinute.localDay, style));
    lines.push_back(padRight("Best accuracy", labelColumns) + noSpeed + "  " + accuracyText(report.bestAccuracy.value) +
                    "  " + dayText(report.bestAccuracy.localDay, style));
    const StoredRun& latest = *report.latestMeasured;
    lines.push_back(padRight("Latest run", labelColumns) + speedText(latest.wordsPerMinute) + "  " +
                    accuracyText(latest.accuracy) + "  " + startedText(latest.startedAt, false, style));
    return lines;
}

namespace {

// The best run of a lesson as the course section shows it: its speed, its
// accuracy and its day, or dashes for a lesson without one.
std::string bestRunText(const LessonBest* best, const ReportStyle& style) {
    if (!best || !best->measured) return padLeft("-", 7) + padLeft("-", 12);
    return speedText(best->wordsPerMinute) + "  " + accuracyText(best->accuracy) + "  " +
        dayText(best->localDay, style);
}

// Every lesson of the course with its pass mark and best run, the count
// passed and the lesson that comes next.
std::vector<std::string> courseProgressLines(const ProgressReport& report, const ReportStyle& style, int columns) {
    const CourseProgress& course = *report.course;
    // Lesson number, mark and name, runs, the best speed, its accuracy and
    // day, and "next". Counts of runs too long for six columns widen theirs
    // into the name's room, down to its narrowest.
    std::int64_t mostRuns = 0;
    for (const LessonMark& mark : course.marks) mostRuns = std::max(mostRuns, mark.runs);
    const int others = 2 + 4 + 3 + 11 + 10 + 12 + 6;
    const int countColumns = std::max(runColumns,
                                      std::min(runCountColumns(mostRuns), columns - others - narrowestLessonName));
    const int nameColumns = std::clamp(columns - others - countColumns, narrowestLessonName, widestLessonName);
    std::vector<std::string> lines{heading("Course lessons, the best run of each", style)};
    lines.push_back("  " + padRight("Lesson", 7 + nameColumns) + padLeft("Runs", countColumns) + padLeft("Speed", 11) +
                    padLeft("Accuracy", 10) + "  Day");
    const std::string passMark = style.utf8 ? "\u2713" : "*";
    for (std::size_t i = 0; i < course.marks.size(); ++i) {
        const LessonMark& mark = course.marks[i];
        auto best = std::find_if(report.courseBests.begin(), report.courseBests.end(), [&](const LessonBest& each) {
            return each.number == mark.number && each.name == mark.name;
        });
        std::string line = "  " + padLeft(countText(mark.number, 4), 4) + " " + (mark.passed ? passMark : " ") + " " +
            padRight(fitText(mark.name, nameColumns, style), nameColumns) + runCountText(mark.runs, countColumns) +
            bestRunText(best == report.courseBests.end() ? nullptr : &*best, style);
        if (course.next == i) line += "  next";
        lines.push_back(line);
    }
    lines.emplace_back("");
    std::string summary = std::to_string(course.passedCount) + " of " + std::to_string(course.marks.size()) + " passed";
    if (const LessonMark* next = course.nextLesson()) {
        // Where the name does not fit, the command to go on still does.
        const std::string named = summary + "; next: lesson " + std::to_string(next->number) + ", " +
            printableName(next->name, style) + " (keylark --next)";
        summary = textColumns(named) <= columns
            ? named
            : summary + "; next: lesson " + std::to_string(next->number) + " (keylark --next)";
    } else
        summary += "; every lesson passed: keylark --weak drills your weakest keys";
    lines.push_back(fitText(summary, columns, style));
    return lines;
}

}  // namespace

std::vector<std::string> courseLines(const ProgressReport& report, const ReportStyle& style, int columns) {
    if (report.course && !report.course->marks.empty()) return courseProgressLines(report, style, columns);
    if (report.courseBests.empty()) return {};
    // Lesson number and name, runs, the best speed, its accuracy and day.
    // The numbers take four columns, or up to six for a number of a damaged
    // history (in exponent form when longer); the counts of runs as many as
    // they need; both from the name's room.
    std::int64_t mostRuns = 0;
    int numberColumns = 4;
    for (const LessonBest& best : report.courseBests) {
        mostRuns = std::max(mostRuns, best.runs);
        numberColumns = std::max(numberColumns, textColumns(countText(best.number, 6)));
    }
    const int countColumns = runCountColumns(mostRuns);
    const int fixed = 2 + numberColumns + 1 + countColumns + 11 + 10 + 12;
    const int nameColumns = std::clamp(columns - fixed, 8, widestLessonName);
    std::vector<std::string> lines{heading("Course lessons, the best run of each", style)};
    lines.push_back("  " + padRight("Lesson", numberColumns + 1 + nameColumns) + padLeft("Runs", countColumns) +
                    padLeft("Speed", 11) + padLeft("Accuracy", 10) + "  Day");
    for (const LessonBest& best : report.courseBests)
        lines.push_back("  " + padLeft(countText(best.number, 6), numberColumns) + " " +
                        padRight(fitText(best.name, nameColumns, style), nameColumns) +
                        runCountText(best.runs, countColumns) + bestRunText(&best, style));
    return lines;
}

std::vector<std::string> lastRunsLines(const ProgressReport& report, const ReportStyle& style, int columns) {
    // On a narrow report the start loses its year, the keystrokes go and the
    // errors' heading is cut short.
    const bool narrow = columns < 76;
    const int startColumns = narrow ? 11 : 16;
    int keyColumns = narrow ? 0 : 7;
    int errorColumns = narrow ? 5 : 7;
    // Counts too long for their columns widen them, into the lesson's room
    // down to its narrowest; only counts longer still are cut short.
    int room = columns - (2 + startColumns + 2 + 9 + keyColumns + errorColumns + 8 + 9) - narrowestLessonName;
    room = std::max(room, 0);
    int longestKeys = 0;
    int longestErrors = 0;
    for (const StoredRun& run : report.lastRuns) {
        longestKeys = std::max(longestKeys, textColumns(std::to_string(keysOf(run))));
        longestErrors = std::max(longestErrors, textColumns(std::to_string(errorsOf(run))));
    }
    if (!narrow) widen(keyColumns, longestKeys + 1, room);
    widen(errorColumns, longestErrors + 1, room);
    const int fixed = 2 + startColumns + 2 + 9 + keyColumns + errorColumns + 8 + 9;
    const int lessonColumns = std::clamp(columns - fixed, narrowestLessonName, widestLessonName);

    const std::size_t runs = report.lastRuns.size();
    std::vector<std::string> lines{
        heading(runs == 1 ? "The last run" : "The last " + std::to_string(runs) + " runs", style)};
    lines.push_back("  " + padRight("Started", startColumns) + "  " + padRight("Lesson", lessonColumns) +
                    padLeft("Time", 9) + (narrow ? "" : padLeft("Keys", keyColumns)) +
                    padLeft(narrow ? "Err" : "Errors", errorColumns) + padLeft("wpm", 8) + padLeft("Accuracy", 9));
    for (const StoredRun& run : report.lastRuns) {
        const Cut cut = run.lessonKind == lessonKindName(LessonKind::File) ? Cut::Start : Cut::End;
        lines.push_back("  " + padRight(startedText(run.startedAt, narrow, style), startColumns) + "  " +
                        padRight(fitText(lessonLabel(run), lessonColumns, style, cut), lessonColumns) +
                        padLeft(durationText(run.drillSeconds, 8), 9) +
                        (narrow ? "" : padLeft(countText(keysOf(run), keyColumns - 1), keyColumns)) +
                        padLeft(countText(errorsOf(run), errorColumns - 1), errorColumns) +
                        padLeft(decimalText(run.wordsPerMinute, 2, 7), 8) +
                        padLeft(decimalText(run.accuracy, 2, 6) + " %", 9));
    }
    return lines;
}

std::string reportText(const ProgressReport& report, const ReportStyle& style) {
    const int columns = reportColumns(style);
    std::vector<std::vector<std::string>> sections;
    sections.push_back(summaryLines(report, style));
    if (auto course = courseLines(report, style, columns); !course.empty()) sections.push_back(std::move(course));
    if (report.days.empty()) {
        sections.push_back({heading("No practice in the last 30 days", style)});
    } else {
        sections.push_back(chartLines(wordsPerMinuteChart(report), style, columns));
        sections.push_back(chartLines(accuracyChart(report), style, columns));
    }
    const KeyboardLayout layout = report.keyboard ? *report.keyboard : usKeyboardLayout();
    sections.push_back(keyboardLines(report, style, columns, layout));
    sections.push_back(
        fingerLines(fingerAnalysis(layout, report.keys, report.confusions), keyRunsText(report), style, columns));
    sections.push_back(lastRunsLines(report, style, columns));

    std::string text;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) text += '\n';
        for (std::string_view line : sections[i]) {
            while (line.ends_with(' ')) line.remove_suffix(1);
            text += line;
            text += '\n';
        }
    }
    return text;
}

}  // namespace keylark
