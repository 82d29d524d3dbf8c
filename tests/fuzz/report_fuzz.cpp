// Fuzzes the progress report over whatever a history's rows can give it:
// any texts where days, names and times belong, any numbers where counts
// and figures belong (NaN, the infinities, the ends of 64 bits), in every
// form and at any width. Every line keeps to the report's width, and no
// control byte reaches the output but the line ends and, in colour, the SGR
// sequences the report draws itself.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_input.hpp"
#include "progress/report.hpp"

namespace {

using namespace keylark;

struct RowInput {
    fuzz::FuzzInput& input;

    std::int64_t count() {
        // Small counts mostly, and now and then the ends of the range.
        switch (input.byte() % 4) {
        case 0: return input.byte();
        case 1: return input.anyInt();
        default: {
            std::uint64_t bits = 0;
            for (int shift = 0; shift < 64; shift += 8) bits |= std::uint64_t{input.byte()} << shift;
            return static_cast<std::int64_t>(bits);
        }
        }
    }
    float figure() {
        const auto bits = static_cast<std::uint32_t>(input.anyInt());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double seconds() {
        std::uint64_t bits = 0;
        for (int shift = 0; shift < 64; shift += 8) bits |= std::uint64_t{input.byte()} << shift;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string text() { return input.text(input.byte() % 64 == 63 ? 600 : input.byte() % 40); }
    std::optional<std::int64_t> maybeCount() { return input.byte() % 2 ? std::optional(count()) : std::nullopt; }
    std::optional<double> maybeSeconds() { return input.byte() % 2 ? std::optional(seconds()) : std::nullopt; }
};

StoredRun storedRun(RowInput& row) {
    StoredRun run;
    run.id = row.count();
    run.startedAt = row.text();
    run.localDay = row.text();
    run.drillSeconds = row.seconds();
    static constexpr const char* kinds[] = {"course", "file", "weak", "drives", ""};
    run.lessonKind = row.input.byte() % 3 ? kinds[row.input.byte() % 5] : row.text();
    run.lessonNumber = row.maybeCount();
    run.lessonName = row.text();
    run.lines = row.count();
    run.keystrokes = row.count();
    run.errors = row.count();
    run.accuracy = row.figure();
    run.wordsPerMinute = row.figure();
    run.keysTyped = row.maybeCount();
    run.errorsJudged = row.maybeCount();
    return run;
}

ProgressReport progressReport(RowInput& row) {
    ProgressReport report;
    report.today = "2024-12-24";
    report.todayTotals = {row.count(), row.seconds()};
    report.weekTotals = {row.count(), row.seconds()};
    report.allTotals = {row.count(), row.seconds()};
    report.bestWordsPerMinute = {row.figure(), row.text()};
    report.bestAccuracy = {row.figure(), row.text()};
    for (int i = row.input.byte() % 24; i > 0; --i) {
        LessonBest best;
        best.number = row.count();
        best.name = row.text();
        best.runs = row.count();
        best.measured = row.input.byte() % 2;
        best.wordsPerMinute = row.figure();
        best.accuracy = row.figure();
        best.localDay = row.text();
        report.courseBests.push_back(best);
    }
    for (int i = row.input.byte() % (chartDays + 2); i > 0; --i)
        report.days.push_back({row.text(), row.count(), row.seconds(), row.maybeSeconds(), row.maybeSeconds()});
    report.keyRuns = row.count();
    for (int i = row.input.byte() % 16; i > 0; --i) {
        const std::size_t key = row.input.byte() % keyCodeCount;
        report.keys[key] = {row.count(), row.count()};
    }
    for (int i = row.input.byte() % (reportedConfusions + 1); i > 0; --i)
        report.confusions.push_back(
            {static_cast<char>(row.input.byte()), static_cast<char>(row.input.byte()), row.count()});
    for (int i = row.input.byte() % (reportedRuns + 1); i > 0; --i) report.lastRuns.push_back(storedRun(row));
    if (row.input.byte() % 4) report.latestMeasured = storedRun(row);
    // The course's marks come of the course's own lessons, whose numbers
    // and names the course gives; their runs and bests of the history.
    if (row.input.byte() % 2) {
        CourseProgress course;
        for (int i = row.input.byte() % 26; i > 0; --i) {
            LessonMark mark;
            mark.number = static_cast<std::int64_t>(course.marks.size()) + 1;
            mark.name = "lesson-" + std::to_string(mark.number);
            mark.runs = row.count();
            mark.passed = row.input.byte() % 2;
            course.marks.push_back(mark);
        }
        if (!course.marks.empty() && row.input.byte() % 2) course.next = row.input.byte() % course.marks.size();
        report.course = course;
    }
    return report;
}

// Whether the text holds a control byte that the report did not put there
// itself: every byte below 32 but the line end, DEL, an ESC other than the
// start of an SGR sequence in colour, and in UTF-8 the C1 controls
// (U+0080-U+009F); in ASCII, any byte above 126.
bool holdsAControl(std::string_view text, const ReportStyle& style) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\x1b' && style.color && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';')) ++i;
            if (i >= text.size() || text[i] != 'm') return true;
            continue;
        }
        if (byte == '\n') continue;
        if (byte < 0x20 || byte == 0x7f) return true;
        if (!style.utf8 && byte > 0x7e) return true;
        if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input{data, size};
    ReportStyle style;
    style.width = input.byte() * 2 - 60;
    const std::uint8_t form = input.byte();
    style.color = form & 1;
    style.utf8 = form & 2;
    RowInput row{input};
    const ProgressReport report = progressReport(row);

    const std::string text = reportText(report, style);
    const int columns = reportColumns(style);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (textColumns(line) > columns)
            std::fprintf(stderr, "%d columns of %d: \"%.*s\"\n", textColumns(line), columns,
                         static_cast<int>(line.size()), line.data());
        fuzz::check(textColumns(line) <= columns, "every line keeps to the report's width");
        start = end + 1;
    }
    fuzz::check(!holdsAControl(text, style), "no control byte the report did not draw reaches the output");
    return 0;
}
