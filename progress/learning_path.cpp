/*
 * Reads the pass rule from text, judges lesson runs by it, folds the runs into a mark per lesson
 * and writes the lines shown after a run. Percentages are compared and printed as whole
 * hundredths, so a verdict cannot disagree with the figures beside it. Course progress starts with
 * one mark per lesson in course order; each run is added to its lesson's mark, and only then are
 * the pass count and the first unpassed lesson worked out. The closing lines take that progress
 * with the finished run already counted, since the next command is chosen from it.
 */
#include "progress/learning_path.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "console/problem_line.hpp"
#include "progress/report_text.hpp"

namespace keylark {
namespace {

constexpr std::string_view passForm = "takes ACCURACY[,LINES] such as 95 or 90,5";

// An empty text is not digits, which is how "95.", ".5" and an empty line count come to be
// refused.
bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The accuracy part: whole percent and up to two decimals, as hundredths.
std::string readAccuracy(std::string_view text, std::int64_t& hundredths) {
    // Without a point, find gives npos, so whole is the entire text and decimals stays empty.
    // "95." also has empty decimals, and only the test of point tells the two apart.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (!isDigits(whole) || (point != std::string_view::npos && !isDigits(decimals)))
        return std::string(passForm) + ", not " + quotedValue(text);
    if (decimals.size() > 2) return "takes an accuracy with at most two decimals, not " + quotedValue(text);
    // Leading zeros are harmless; a long run of digits is out of range anyway.
    const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    // Three digits at most keep the sum below small: the largest value it can reach is 99999, for
    // "999.99". A text of zeros only leaves significant empty and reads as 0.
    if (significant.size() > 3) return "takes an accuracy from 0 to 100, not " + quotedValue(text);
    std::int64_t value = 0;
    for (char c : significant) value = value * 10 + (c - '0');
    // Two rounds whatever was typed, a missing decimal counting as 0: "97.5" goes from 97 to 975
    // to 9750.
    for (std::size_t i = 0; i < 2; ++i) value = value * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    // Catches what three digits still let through, such as "100.01", which is 10001 here.
    if (value > 10'000) return "takes an accuracy from 0 to 100, not " + quotedValue(text);
    hundredths = value;
    return "";
}

std::string readLines(std::string_view text, int& lines) {
    int value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars alone would take a minus sign and stop quietly at the first character that is no
    // digit; isDigits and the test of end refuse both. A number too large for an int comes back as
    // a problem. lines is written only on success, so the caller's default survives a fault.
    if (!isDigits(text) || problem != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > maxPassLines)
        return "takes a whole number of lines from 1 to " + std::to_string(maxPassLines) + ", not " + quotedValue(text);
    lines = value;
    return "";
}

// "1 line", "12 lines".
std::string linesText(std::int64_t lines) { return std::to_string(lines) + (lines == 1 ? " line" : " lines"); }

// Hundredths as a decimal with exactly two decimals: 9620 is "96.20".
std::string hundredthsText(std::int64_t hundredths) {
    std::string decimals = std::to_string(hundredths % 100);
    // Keeps the zero of a small remainder: 9605 gives "96.05", not "96.5".
    if (decimals.size() < 2) decimals.insert(0, "0");
    return std::to_string(hundredths / 100) + "." + decimals;
}

// Where each lesson number sits among the marks, for many lookups.
struct MarkIndex {
    // Lesson number and position in the marks, sorted by number, as the binary search in find
    // requires.
    std::vector<std::pair<std::int64_t, std::size_t>> byNumber;
    std::optional<std::size_t> find(std::int64_t number) const {
        // Pairs compare by number and then by position, so asking with position 0 lands on the
        // first entry of that number.
        auto found = std::lower_bound(byNumber.begin(), byNumber.end(), std::pair{number, std::size_t{0}});
        if (found == byNumber.end() || found->first != number) return std::nullopt;
        return found->second;
    }
};

MarkIndex markIndex(const std::vector<LessonMark>& marks) {
    MarkIndex index;
    for (std::size_t i = 0; i < marks.size(); ++i) index.byNumber.emplace_back(marks[i].number, i);
    // A number the course lists twice counts for its first lesson.
    std::stable_sort(index.byNumber.begin(), index.byNumber.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

// Folds one run into its lesson's mark. A run without a finished line raises the run count and
// nothing else. passed is only ever set here, never cleared, so a poor run after a pass does not
// undo it and the order of the runs does not matter.
void addRun(LessonMark& mark, const LessonRun& run, const PassRule& rule) {
    mark.runs += run.runs;
    if (run.lines <= 0) return;
    mark.bestAccuracy = mark.measured ? std::max(mark.bestAccuracy, run.accuracy) : run.accuracy;
    mark.bestWordsPerMinute = mark.measured ? std::max(mark.bestWordsPerMinute, run.wordsPerMinute)
                                            : run.wordsPerMinute;
    mark.measured = true;
    if (passesLesson(rule, mark.lineCount, run.lines, run.accuracy)) mark.passed = true;
}

// Works out both figures afresh from the marks, so it must follow any change to them. The position
// is the first gap, not the place after the last pass: with lessons 1 and 3 of four passed, next
// is index 1 and passedCount is 2.
void findPosition(CourseProgress& progress) {
    progress.next.reset();
    progress.passedCount = 0;
    for (std::size_t i = 0; i < progress.marks.size(); ++i) {
        if (progress.marks[i].passed)
            ++progress.passedCount;
        else if (!progress.next)
            progress.next = i;
    }
}

// "lesson 4, home-row-a-semicolon", the name made printable ASCII.
std::string lessonText(std::int64_t number, std::string_view name, std::string_view word = "lesson") {
    std::string text = std::string(word) + " " + std::to_string(number);
    if (!name.empty()) text += ", " + printableName(name, ReportStyle{});
    return text;
}

// A line cut to the widest after the final screen.
std::string fitted(std::string_view line) { return fitText(line, afterRunColumns, ReportStyle{}); }

// The next command after a run of a course lesson.
std::string nextLine(const FinishedRun& run, bool passed, const CourseProgress& progress) {
    // progress must already hold this run; otherwise a lesson just passed for the first time would
    // be offered again as the next one.
    const LessonMark* next = progress.nextLesson();
    if (!passed && (!next || next->number != run.lessonNumber)) {
        // Drilled away from the course position: the same lesson again, and
        // the course position beside it when it fits.
        std::string again = "Next: keylark --lesson=" + std::to_string(run.lessonNumber) + " again";
        // No lesson is left to pass, so this one was passed by an earlier run and only the repeat
        // is offered.
        if (!next) return again;
        std::string both = again + ", or keylark --next (" + lessonText(next->number, next->name) + ")";
        return both.size() <= afterRunColumns ? both : again + ", or keylark --next";
    }
    if (!next)
        return "All " + std::to_string(progress.marks.size()) +
            " lessons of the course passed. Next: keylark --weak (your weakest keys)";
    // Reached after a pass, or after a failed run of the very lesson at the course position, which
    // --next then starts again.
    return "Next: keylark --next (" + lessonText(next->number, next->name) + ")";
}

std::vector<std::string> courseLines(const FinishedRun& run, const PassRule& rule, const CourseProgress& progress) {
    std::string heading = lessonText(run.lessonNumber, run.lessonName, "Lesson");
    if (run.lines > 0) heading += ": " + decimalText(run.wordsPerMinute, 2, 8) + " words per minute";
    // Judges this run alone, not the lesson's mark: a weak repeat of a lesson passed long ago
    // still reads "not passed".
    const bool passed = passesLesson(rule, run.lessonLines, run.lines, run.accuracy);
    const std::string drilled = run.lines > 0
        ? hundredthsText(shownHundredths(run.accuracy)) + " % over " + linesText(run.lines)
        : "no line drilled";
    // The goal shows the lines this lesson really needs: a rule of 10 lines reads "over 6" for a
    // lesson of 6.
    const std::string judgement = std::string(passed ? "passed: " : "not passed: ") + drilled + ", goal " +
        goalAccuracyText(rule.accuracy) + " % over " + std::to_string(requiredLines(rule, run.lessonLines));
    return {fitted(heading), fitted(judgement), fitted(nextLine(run, passed, progress))};
}

// The reason over the second and third lines when it does not fit beside
// the first words, broken at a blank where there is one.
std::vector<std::string> failureLines(std::string_view reason) {
    const std::string opening = std::string(programName) + ": this run was not recorded:";
    std::string rest = printableName(reason, ReportStyle{});
    if (opening.size() + 1 + rest.size() <= afterRunColumns) return {opening + " " + rest};
    std::vector<std::string> lines = {opening};
    while (!rest.empty() && lines.size() < 3) {
        // The third line is the last one allowed, so whatever remains is fitted into it instead of
        // being broken again.
        if (lines.size() == 2 || rest.size() <= afterRunColumns) {
            lines.push_back(fitted(rest));
            break;
        }
        // The search starts at index afterRunColumns, one past the widest line, so a piece that
        // fills the width exactly and is followed by a blank stays whole. rest is longer than that
        // here, so the index exists.
        std::size_t cut = rest.rfind(' ', afterRunColumns);
        // With no blank, or only a leading one that would give an empty line, the text is cut at
        // the full width.
        if (cut == std::string::npos || cut == 0) cut = afterRunColumns;
        lines.push_back(rest.substr(0, cut));
        // Drops the blank at the break, but keeps the character when the cut fell inside a word.
        rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
    }
    return lines;
}

}  // namespace

// The accuracy is checked first, so "101,0" reports the accuracy and not the lines. An empty part
// after the comma, as in "95,", is a fault, while no comma at all keeps the default lines.
PassRuleParse parsePassRule(std::string_view value) {
    PassRuleParse parse;
    const std::size_t comma = value.find(',');
    const std::string_view accuracy = value.substr(0, comma);
    std::int64_t hundredths = 0;
    parse.error = readAccuracy(accuracy, hundredths);
    if (parse.error.empty() && comma != std::string_view::npos) {
        const std::string_view lines = value.substr(comma + 1);
        if (lines.find(',') != std::string_view::npos)
            parse.error = std::string(passForm) + ", not " + quotedValue(value);
        if (parse.error.empty()) parse.error = readLines(lines, parse.rule.lines);
    }
    if (!parse.ok()) return {PassRule{}, parse.error};
    // Hundredths up to 10,000 are exact in a float; one division rounds.
    parse.rule.accuracy = static_cast<float>(hundredths) / 100.0f;
    return parse;
}

std::string passRuleText(const PassRule& rule) {
    return goalAccuracyText(rule.accuracy) + "," + std::to_string(rule.lines);
}

std::string goalAccuracyText(float accuracy) {
    // The text has a point with two decimals, which stops the loop before it can eat zeros of the
    // whole part: "100.00" becomes "100." and then "100".
    std::string text = hundredthsText(shownHundredths(accuracy));
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::int64_t shownHundredths(float accuracy) {
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(accuracy > 0)) return 0;
    // Far beyond any percentage; keeps the shifts below within 64 bits.
    if (accuracy >= 1e15f) return 100'000'000'000'000'000;
    // The float is significand * 2^exponent exactly; times 100 that fits in
    // 31 bits, and the shift right rounds it as printf does.
    const auto bits = std::bit_cast<std::uint32_t>(accuracy);
    // The value is positive here, so the sign bit is 0 and the shift leaves the exponent field
    // alone.
    const int biased = static_cast<int>(bits >> 23);
    const std::uint64_t significand = biased == 0 ? (bits & 0x7f'ffff) : ((bits & 0x7f'ffff) | 0x80'0000);
    // 150 is the exponent bias of 127 plus the 23 fraction bits, as the significand is taken as a
    // whole number. A field of 0 marks a subnormal, which has no implicit top bit and the exponent
    // of field 1.
    const int exponent = (biased == 0 ? 1 : biased) - 150;
    const std::uint64_t scaled = significand * 100;
    if (exponent >= 0) return static_cast<std::int64_t>(scaled << exponent);
    // scaled is below 2^31, so a shift of more than 40 leaves far less than half a hundredth.
    // Returning here also keeps the shifts below under 64, beyond which they would be undefined.
    if (exponent < -40) return 0;
    const int shift = -exponent;
    const std::uint64_t quotient = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // For 96.2f, scaled is 1260912600 and shift 17: quotient 9619, remainder 131032, above the
    // half of 65536, so 9620. A tie goes to the even quotient: 0.125f is 12.5 hundredths and gives
    // 12.
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return static_cast<std::int64_t>(quotient + (up ? 1 : 0));
}

std::int64_t requiredLines(const PassRule& rule, std::int64_t lessonLines) {
    // The outer max makes a lesson of 0 lines still ask for 1, so a run with no line never passes.
    return std::max<std::int64_t>(1, std::min<std::int64_t>(rule.lines, lessonLines));
}

bool passesLesson(const PassRule& rule, std::int64_t lessonLines, std::int64_t lines, float accuracy) {
    // Both sides go through the same rounding: 94.996 becomes 9500 and meets a goal of 95.
    return lines >= requiredLines(rule, lessonLines) && shownHundredths(accuracy) >= shownHundredths(rule.accuracy);
}

CourseProgress courseProgress(std::span<const PathLesson> lessons, std::span<const LessonRun> runs,
                              const PassRule& rule) {
    CourseProgress progress;
    progress.marks.reserve(lessons.size());
    for (const PathLesson& lesson : lessons)
        progress.marks.push_back({.number = lesson.number, .name = lesson.name, .lineCount = lesson.lineCount});
    // The index holds positions in marks, so it is built once all the marks are in place.
    const MarkIndex index = markIndex(progress.marks);
    for (const LessonRun& run : runs)
        if (std::optional<std::size_t> at = index.find(run.lessonNumber)) addRun(progress.marks[*at], run, rule);
    findPosition(progress);
    return progress;
}

void countRun(CourseProgress& progress, const LessonRun& run, const PassRule& rule) {
    // Takes the first mark with the number, the same one markIndex picks for a number listed
    // twice. One lookup does not repay building the index.
    auto found = std::find_if(progress.marks.begin(), progress.marks.end(),
                              [&](const LessonMark& mark) { return mark.number == run.lessonNumber; });
    if (found == progress.marks.end()) return;
    addRun(*found, run, rule);
    findPosition(progress);
}

std::vector<std::string> afterRunLines(const FinishedRun& run, const PassRule& rule, const CourseProgress& progress) {
    if (run.recording == RunRecording::Off) return {};
    // Tested before the lesson kind, so a failed record is reported even for a Drives run, which
    // otherwise prints nothing.
    if (run.recording == RunRecording::Failed) return failureLines(run.recordError);
    if (run.lessonKind == LessonKind::Drives) return {};
    if (run.lessonKind == LessonKind::Course) return courseLines(run, rule, progress);
    return {"Recorded. Your progress: keylark --stats"};
}

}  // namespace keylark
