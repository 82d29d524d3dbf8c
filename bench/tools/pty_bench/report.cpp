/*
 * Turns the measurements of the runs into figures and writes them out as text. collectFigures
 * applies one getter per figure to each run, and printTable and writeJson both reduce the stored
 * values through figureMedian and judge them through verdict, so the table and the JSON agree. A
 * value that was not measured travels as NaN: arithmetic passes it on, the median drops it, and
 * only the formatting turns it into a dash, "n/a" or null. printTrace and printConcurrentDrills
 * stand apart and print straight from what they are given. Nothing is kept between calls, but the
 * figures must be collected before they can be printed or written.
 */
#include "report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace keylark::bench {

namespace {

// The values that were measured, in order.
std::vector<double> sortedMeasured(std::vector<double> values) {
    // NaN has to go before the sort: it compares false with everything, which breaks the ordering
    // std::sort requires and makes its behaviour undefined. The callers may therefore get fewer
    // values than they passed, or none.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    std::sort(values.begin(), values.end());
    return values;
}

// The median of the values that were measured, or NaN.
double median(const std::vector<double>& values) {
    std::vector<double> sorted = sortedMeasured(values);
    if (sorted.empty()) return notMeasured;
    // With five values middle is 2 and the third is taken; with four it is also 2, and the second
    // and third are averaged. The return above for an empty list keeps middle - 1 from wrapping
    // below zero.
    size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The nearest-rank percentile of the values that were measured, or NaN.
double percentile(const std::vector<double>& values, double percent) {
    std::vector<double> sorted = sortedMeasured(values);
    if (sorted.empty()) return notMeasured;
    // The rank counts from 1 and is rounded up, so the result is a value that really occurred: p50
    // of five values gives 2.5, rank 3, index 2. For four values p50 is rank 2, the lower of the
    // two middle ones, where median would average them.
    size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    // The clamp keeps the index inside the list: 0 percent would give rank 0 and is raised to the
    // smallest value, and more than 100 percent ends at the largest. It needs a list that is not
    // empty, or its bounds would be reversed.
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// The key-to-first-byte times of the answered keys, in microseconds.
std::vector<double> latencies(const std::vector<KeyAnswer>& answers) {
    std::vector<double> values;
    // A key without an answer is left out and not counted as slow, so the percentiles describe the
    // answered keys alone.
    for (const KeyAnswer& answer : answers)
        if (answer.answered) values.push_back(answer.latencyMicros);
    return values;
}

// The bytes of the answered keys, bells left out when asked.
std::vector<double> answerBytes(const std::vector<KeyAnswer>& answers, bool withoutBells) {
    std::vector<double> values;
    // A bell is a single byte, so the count of bells is taken straight off the bytes: an answer of
    // 30 bytes with one bell counts as 29.
    for (const KeyAnswer& answer : answers)
        if (answer.answered) values.push_back(static_cast<double>(answer.bytes - (withoutBells ? answer.bells : 0)));
    return values;
}

// How many times a share of the processor is the floor's share; NaN when
// either is not measured or the floor took nothing.
double ratioToFloor(double percent, double floorPercent) {
    // The test for zero keeps the division from yielding infinity, which the median would not drop
    // as it drops NaN. Shares of 0.012 and 0.010 percent give 1.2.
    if (std::isnan(percent) || std::isnan(floorPercent) || floorPercent <= 0) return notMeasured;
    return percent / floorPercent;
}

// The median of a figure over the runs.
double figureMedian(const Figure& figure) { return median(figure.values); }

// PASS or MISS against the figure's target; empty without a target.
std::string verdict(const Figure& figure) {
    if (figure.bound == Bound::None) return "";
    double value = figureMedian(figure);
    // This must come before the comparison: NaN compares false with any limit and would otherwise
    // be reported as a MISS.
    if (std::isnan(value)) return "n/a";
    // The two bounds differ only at the limit itself: a median of exactly 580 passes AtMost 580,
    // while exactly 4 misses Below 4.
    bool pass = figure.bound == Bound::AtMost ? value <= figure.limit : value < figure.limit;
    return pass ? "PASS" : "MISS";
}

// A number with enough digits for its size.
std::string formatNumber(double value) {
    if (std::isnan(value)) return "-";
    char text[32];
    double magnitude = std::fabs(value);
    // This keeps about three digits in view: 123.4 becomes 123, 12.34 becomes 12.3, 1.234 becomes
    // 1.23, and 0.001234 becomes 0.0012. The size is judged before rounding, so 9.999 prints as
    // 10.00.
    int decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : magnitude >= 1 ? 2 : magnitude >= 0.01 ? 3 : 4;
    // Whole numbers such as counts and bytes lose their decimals: 5 prints as 5 and not 5.00, and
    // 0 as 0 and not 0.0000.
    if (value == std::floor(value) && magnitude < 1e9) decimals = 0;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The bytes with their control codes spelled out: ESC as \e, others as ^X.
std::string visibleBytes(const std::string& bytes) {
    std::string text;
    // The byte is read as unsigned: where char is signed, bytes from 0x80 up would be negative and
    // pass for control codes below 0x20. As it is, they go through unchanged and UTF-8 text stays
    // whole.
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            text += "\\e";
        } else if (c < 0x20 || c == 0x7F) {
            text += '^';
            // Flipping bit 0x40 gives the usual caret letter: 0x07 becomes 0x47, shown as ^G, and
            // 0x7F becomes 0x3F, shown as ^?.
            text += static_cast<char>(c ^ 0x40);
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// The text as a JSON string.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        // The quote and the backslash would end or alter the JSON string, so each gets a backslash
        // before it.
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// The number as JSON, null when not measured.
std::string jsonNumber(double value) {
    // JSON has no way to write NaN or infinity, and the bare words printf gives for them would
    // make the whole document unreadable to a parser.
    if (std::isnan(value) || std::isinf(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

std::vector<Figure> collectFigures(const std::vector<RunFigures>& runs) {
    std::vector<Figure> figures;
    // Each figure gets one value per run, in the order of the runs, so values[i] belongs to
    // runs[i]; a getter returns NaN for a missing value and never skips it. The limit decides the
    // verdict and targetText is only shown, so a change of target has to touch both. The id
    // becomes a key in the JSON and must be unique.
    auto add = [&](std::string id, std::string name, std::string unit, auto valueOf, Bound bound = Bound::None,
                   double limit = 0, std::string targetText = "") {
        Figure figure{std::move(id), std::move(name), std::move(unit), {}, bound, limit, std::move(targetText)};
        for (const RunFigures& run : runs) figure.values.push_back(valueOf(run));
        figures.push_back(std::move(figure));
    };
    add("first_byte_ms", "start-up: spawn to first byte", "ms", [](const RunFigures& r) { return r.firstByteMs; });
    add(
        "first_frame_ms", "start-up: spawn to settled first frame", "ms",
        [](const RunFigures& r) { return r.firstFrameMs; }, Bound::AtMost, 10, "<= 10 ms");
    // The starts timed in turn with raw_echo's: each run's median.
    auto startFigure = [](auto valueOf) {
        // The returned getter holds valueOf by copy, because the parameter is gone once
        // startFigure returns. It reduces the starts of one run to their median, and the table
        // later takes the median of those over the runs. A run without starts yields NaN.
        return [valueOf](const RunFigures& r) {
            std::vector<double> values;
            for (const StartPair& pair : r.starts) values.push_back(valueOf(pair));
            return median(values);
        };
    };
    add("starts_frame_ms", "start-up in turn: settled first frame", "ms",
        startFigure([](const StartPair& p) { return p.keylark.wallMs; }));
    add("starts_floor_ms", "start-up in turn: echo floor settled", "ms",
        startFigure([](const StartPair& p) { return p.floor.wallMs; }));
    // The difference is taken within each pair before the median, so this need not equal the
    // difference of the two rows above it. Starts of 5, 9 and 6 ms beside floors of 4, 4.5 and 5.5
    // ms differ by 1, 4.5 and 0.5, median 1, while their medians differ by 1.5. If either side of
    // a pair was not measured, the pair drops out.
    add("first_frame_over_floor_ms", "start-up: first frame above echo floor", "ms",
        startFigure([](const StartPair& p) { return p.keylark.wallMs - p.floor.wallMs; }), Bound::AtMost, 2, "<= 2 ms");
    add("starts_cpu_ms", "start-up: CPU time to first frame", "ms",
        startFigure([](const StartPair& p) { return p.keylark.cpuMs; }));
    add("starts_floor_cpu_ms", "start-up: echo floor CPU time", "ms",
        startFigure([](const StartPair& p) { return p.floor.cpuMs; }));
    add("starts_faults", "start-up: page faults to first frame", "",
        startFigure([](const StartPair& p) { return p.keylark.minorFaults; }));
    add("starts_floor_faults", "start-up: echo floor page faults", "",
        startFigure([](const StartPair& p) { return p.floor.minorFaults; }));
    // The member pointer selects which idle window of a run is read, so one loop body makes the
    // same rows for both windows, with ids that differ only in their prefix.
    struct IdleState {
        const char* id;
        const char* name;
        IdleFigures RunFigures::*figures;
    };
    for (IdleState state : {IdleState{"idle_prompt", "idle at begin prompt", &RunFigures::promptIdle},
                            IdleState{"idle_line", "idle mid-line", &RunFigures::lineIdle}}) {
        auto idle = state.figures;
        std::string id = state.id;
        std::string name = state.name;
        add(id + "_cpu_percent", name + ": CPU", "%", [idle](const RunFigures& r) { return (r.*idle).cpuPercent; });
        // The share of the processor as a ratio, run by run, to what the
        // clock floor took in the same window: the absolute share is too
        // small to stand out of the machine's noise.
        add(
            id + "_cpu_to_floor", name + ": CPU to clock floor", "x",
            [idle](const RunFigures& r) { return ratioToFloor((r.*idle).cpuPercent, (r.*idle).floorCpuPercent); },
            Bound::AtMost, 1.3, "<= 1.3 x");
        add(id + "_floor_cpu_percent", name + ": clock floor CPU", "%",
            [idle](const RunFigures& r) { return (r.*idle).floorCpuPercent; });
        add(
            id + "_bytes_per_s", name + ": output", "B/s",
            [idle](const RunFigures& r) { return (r.*idle).bytesPerSecond; }, Bound::AtMost, 20, "<= 20 B/s");
        add(
            id + "_bursts_per_s", name + ": bursts", "/s",
            [idle](const RunFigures& r) { return (r.*idle).burstsPerSecond; }, Bound::AtMost, 1, "<= 1 /s");
        add(
            id + "_wakeups_per_s", name + ": wake-ups", "/s",
            [idle](const RunFigures& r) { return (r.*idle).wakeupsPerSecond; }, Bound::AtMost, 2, "<= 2 /s");
        add(id + "_floor_wakeups_per_s", name + ": clock floor wake-ups", "/s",
            [idle](const RunFigures& r) { return (r.*idle).floorWakeupsPerSecond; });
    }
    // Unlike the starts, the keys are not paired with echoes, so the two percentiles are taken
    // first and then subtracted: 180 us against 150 us gives 30 us. The result may be negative,
    // and it is NaN when either side has no answered key.
    auto p50Above = [](const std::vector<KeyAnswer> RunFigures::*keys) {
        return [keys](const RunFigures& r) {
            return percentile(latencies(r.*keys), 50) - percentile(latencies(r.echoKeys), 50);
        };
    };
    auto latency = [](const std::vector<KeyAnswer> RunFigures::*keys, double percent) {
        return [keys, percent](const RunFigures& r) { return percentile(latencies(r.*keys), percent); };
    };
    // The median lets a few unusually long answers pass unnoticed, such as one that also carries a
    // change of the clock; the limit holds for the typical answer.
    add(
        "right_key_bytes", "right key: bytes in answer", "B",
        [](const RunFigures& r) { return median(answerBytes(r.rightKeys, false)); }, Bound::AtMost, 40, "<= 40 B");
    add("right_key_p50_over_floor_us", "right key: p50 above echo floor", "us", p50Above(&RunFigures::rightKeys),
        Bound::AtMost, 50, "<= 50 us");
    add("right_key_p50_us", "right key: key to first byte p50", "us", latency(&RunFigures::rightKeys, 50));
    add("right_key_p90_us", "right key: key to first byte p90", "us", latency(&RunFigures::rightKeys, 90));
    add("right_key_p99_us", "right key: key to first byte p99", "us", latency(&RunFigures::rightKeys, 99));
    add(
        "wrong_key_bytes", "wrong key: bytes besides the bell", "B",
        [](const RunFigures& r) { return median(answerBytes(r.wrongKeys, true)); }, Bound::AtMost, 60, "<= 60 B");
    // The bells are added up over all wrong keys, answered or not. A run without wrong keys
    // reports NaN, to keep it apart from a run whose wrong keys rang no bell.
    add("wrong_key_bells", "wrong key: bells rung in the run", "", [](const RunFigures& r) {
        long bells = 0;
        for (const KeyAnswer& answer : r.wrongKeys) bells += answer.bells;
        return r.wrongKeys.empty() ? notMeasured : static_cast<double>(bells);
    });
    add("wrong_key_p50_over_floor_us", "wrong key: p50 above echo floor", "us", p50Above(&RunFigures::wrongKeys),
        Bound::AtMost, 50, "<= 50 us");
    add("wrong_key_p50_us", "wrong key: key to first byte p50", "us", latency(&RunFigures::wrongKeys, 50));
    add("wrong_key_p90_us", "wrong key: key to first byte p90", "us", latency(&RunFigures::wrongKeys, 90));
    add("wrong_key_p99_us", "wrong key: key to first byte p99", "us", latency(&RunFigures::wrongKeys, 99));
    add("echo_p50_us", "echo floor: key to first byte p50", "us", latency(&RunFigures::echoKeys, 50));
    add("echo_p90_us", "echo floor: key to first byte p90", "us", latency(&RunFigures::echoKeys, 90));
    add("echo_p99_us", "echo floor: key to first byte p99", "us", latency(&RunFigures::echoKeys, 99));
    // The memory is measured in KiB and judged in MiB: 3584 KiB is 3.5 and passes, while 4096 KiB
    // is exactly 4 and misses the strict bound.
    add(
        "peak_memory_mib", "peak resident memory (VmHWM)", "MiB",
        [](const RunFigures& r) { return r.memory.peakKiB / 1024; }, Bound::Below, 4, "< 4 MiB");
    add("resident_memory_kib", "resident memory now (Rss)", "KiB",
        [](const RunFigures& r) { return r.memory.residentKiB; });
    add("proportional_memory_kib", "proportional share (Pss)", "KiB",
        [](const RunFigures& r) { return r.memory.proportionalKiB; });
    add("private_memory_kib", "private memory (Private_Clean+Dirty)", "KiB",
        [](const RunFigures& r) { return r.memory.privateKiB; });
    add(
        "private_dirty_memory_kib", "private dirty memory (Private_Dirty)", "KiB",
        [](const RunFigures& r) { return r.memory.privateDirtyKiB; }, Bound::AtMost, 580, "<= 580 KiB");
    add("anonymous_memory_kib", "resident memory of its own (RssAnon)", "KiB",
        [](const RunFigures& r) { return r.memory.anonymousKiB; });
    add("echo_peak_memory_mib", "echo floor: peak resident memory", "MiB",
        [](const RunFigures& r) { return r.echoPeakKiB / 1024; });
    add("paste_taken_mib", "100 MiB paste: taken by the terminal", "MiB",
        [](const RunFigures& r) { return r.paste.takenMiB; });
    add("paste_peak_memory_mib", "100 MiB paste: peak resident memory", "MiB",
        [](const RunFigures& r) { return r.paste.peakKiB / 1024; });
    // Beside the memory of its own after the keys of the main run: what the
    // paste cost, the input held included.
    add(
        "paste_anonymous_growth_kib", "100 MiB paste: memory of its own, growth", "KiB",
        [](const RunFigures& r) { return r.paste.anonymousKiB - r.memory.anonymousKiB; }, Bound::AtMost, 256,
        "<= 256 KiB");
    struct BigLessonWay {
        const char* id;
        const char* name;
        BigLessonStart BigLessonFigures::*start;
    };
    // The rows are added whether or not the times were measured, so the set of ids stays the same
    // from one report to the next; an unmeasured time shows a dash and "n/a".
    for (BigLessonWay way : {BigLessonWay{"big_lesson_drive", "big lesson on drive a", &BigLessonFigures::onDrive},
                             BigLessonWay{"big_lesson_named", "big lesson named", &BigLessonFigures::named}}) {
        auto start = way.start;
        std::string id = way.id;
        std::string name = way.name;
        add(
            id + "_prompt_ms", name + ": spawn to begin prompt", "ms",
            [start](const RunFigures& r) { return (r.bigLesson.*start).promptMs; }, Bound::AtMost, 50, "<= 50 ms");
        add(
            id + "_first_line_ms", name + ": Enter to first line", "ms",
            [start](const RunFigures& r) { return (r.bigLesson.*start).firstLineMs; }, Bound::AtMost, 50, "<= 50 ms");
    }
    return figures;
}

void printTable(const Options& options, const std::vector<RunFigures>& runs, const std::vector<Figure>& figures) {
    std::printf(
        "keylark in an 80x25 pty: %zu run%s, %g s idle, %d right + %d wrong keys a run, a big lesson of %d MiB\n",
        runs.size(), runs.size() == 1 ? "" : "s", options.idleSeconds, options.keysPerKind, options.keysPerKind,
        options.bigLessonMiB);
    std::printf("binary: %s\n\n", options.binary.c_str());
    std::printf("%-44s %12s  %-12s %s\n", "figure (median of runs)", "value", "target", "");
    for (const Figure& figure : figures) {
        // The value is rounded for display only, and the verdict uses the full median: 10.04 ms
        // prints as 10.0 ms and still misses a limit of 10.
        std::string value = formatNumber(figureMedian(figure));
        // An unmeasured figure is recognised by its dash and gets no unit, so this test depends on
        // what formatNumber returns for NaN.
        if (value != "-" && !figure.unit.empty()) value += " " + figure.unit;
        std::printf("%-44s %12s  %-12s %s\n", figure.name.c_str(), value.c_str(), figure.targetText.c_str(),
                    verdict(figure).c_str());
    }
    // Runs are numbered from 1 for the reader, here and in the notes of the JSON.
    for (size_t run = 0; run < runs.size(); ++run)
        for (const std::string& note : runs[run].notes) std::printf("run %zu: %s\n", run + 1, note.c_str());
}

void printTrace(const RunFigures& run) {
    auto showBurst = [](const char* what, const std::vector<std::string>& bursts) {
        // Only the first burst is shown. The test for an empty list is needed because front() on
        // one is undefined, and the temporary string behind c_str() lives until printf has
        // returned.
        std::printf("%s: %s\n", what, bursts.empty() ? "(nothing)" : visibleBytes(bursts.front()).c_str());
    };
    auto showAnswer = [](const char* what, const std::vector<KeyAnswer>& answers) {
        if (answers.empty()) {
            std::printf("%s: (none)\n", what);
            return;
        }
        // The answer is picked by its place in the run, not by its size: of 200 keys it is the one
        // at index 100, well after the first keys. If that key went unanswered, the line shows 0
        // B.
        const KeyAnswer& answer = answers[answers.size() / 2];
        std::string bytes;
        // The bursts are joined without a mark, so the trace does not show where one read pause
        // ended and the next began.
        for (const std::string& burst : answer.output) bytes += burst;
        std::printf("%s (%lld B): %s\n", what, answer.bytes, visibleBytes(bytes).c_str());
    };
    std::printf("\nbytes of the first run:\n");
    showBurst("clock change at the begin prompt", run.promptIdle.output);
    showBurst("clock change mid-line", run.lineIdle.output);
    showAnswer("right key", run.rightKeys);
    showAnswer("wrong key", run.wrongKeys);
}

void printConcurrentDrills(const ConcurrentDrills& drills) {
    // A count of zero asked means the step was not run, and writeJson leaves out its section on
    // the same condition.
    if (drills.asked <= 0) return;
    std::printf("\n%d drills ending at once over one history: %s\n", drills.asked, drills.passed ? "PASS" : "FAIL");
    auto row = [](const char* name, const std::string& value) { std::printf("  %-40s %12s\n", name, value.c_str()); };
    row("started", std::to_string(drills.started));
    row("showed the first line", std::to_string(drills.atFirstLine));
    row("showed the farewell screen", std::to_string(drills.atFarewell));
    row("exited with status 0", std::to_string(drills.exitedZero));
    // A negative count stands for a number that could not be had; it shows as a dash here and as
    // null in the JSON, to keep it apart from a true count of 0.
    row("runs recorded", drills.recorded < 0 ? "-" : std::to_string(drills.recorded));
    row("drills recorded", std::to_string(drills.drillsRecorded));
    row("drills recorded more than once", std::to_string(drills.recordedTwice));
    row("ending Enter written to all (ms)", formatNumber(drills.sendSpanMs));
    row("first Enter to first exit (ms)", formatNumber(drills.firstExitMs));
    row("first Enter to last exit (ms)", formatNumber(drills.endingMs));
    for (const std::string& problem : drills.problems) std::printf("  %s\n", problem.c_str());
    // The drills that left nothing are found by subtraction: with 100 asked, 97 recorded and 1 of
    // them recorded twice, the line says 3 left none and 1 more than one.
    if (!drills.passed)
        std::printf("  FAIL: every drill must leave exactly one run; %d left none, %d more than one\n",
                    drills.asked - drills.drillsRecorded, drills.recordedTwice);
}

bool writeJson(const std::string& path, const Options& options, const std::vector<RunFigures>& runs,
               const std::vector<Figure>& figures, const ConcurrentDrills& drills) {
    // The whole document is built in memory first, so the file is opened, and its old content cut,
    // only when the new text is complete.
    std::ostringstream json;
    json << "{\n  \"binary\": " << jsonString(options.binary) << ",\n  \"runs\": " << runs.size()
         << ",\n  \"idle_seconds\": " << jsonNumber(options.idleSeconds)
         << ",\n  \"keys_per_kind\": " << options.keysPerKind << ",\n  \"big_lesson_mib\": " << options.bigLessonMiB
         << ",\n  \"figures\": {\n";
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& figure = figures[i];
        json << "    " << jsonString(figure.id) << ": {\"name\": " << jsonString(figure.name)
             << ", \"unit\": " << jsonString(figure.unit) << ", \"median\": " << jsonNumber(figureMedian(figure))
             << ", \"runs\": [";
        // The values keep their places by run, with null for an unmeasured one: [3.1, null, 2.9]
        // stands beside a median of 3. The comma goes before each value but the first, since JSON
        // allows none at the end.
        for (size_t run = 0; run < figure.values.size(); ++run)
            json << (run ? ", " : "") << jsonNumber(figure.values[run]);
        json << "], \"target\": " << jsonString(figure.targetText) << ", \"verdict\": " << jsonString(verdict(figure))
             << "}" << (i + 1 < figures.size() ? "," : "") << "\n";
    }
    json << "  },\n  \"notes\": [";
    // A flag marks the first note because the notes come from two nested loops, and the first runs
    // may have none; neither index alone tells whether a comma is due.
    bool first = true;
    for (size_t run = 0; run < runs.size(); ++run)
        for (const std::string& note : runs[run].notes) {
            json << (first ? "" : ", ") << jsonString("run " + std::to_string(run + 1) + ": " + note);
            first = false;
        }
    json << "]";
    // This section brings its own leading comma, so leaving it out still gives valid JSON. Readers
    // have to expect the key to be absent.
    if (drills.asked > 0) {
        json << ",\n  \"concurrent_drills\": {\"asked\": " << drills.asked << ", \"started\": " << drills.started
             << ", \"at_first_line\": " << drills.atFirstLine << ", \"at_farewell\": " << drills.atFarewell
             << ", \"exited_zero\": " << drills.exitedZero
             << ", \"runs_recorded\": " << (drills.recorded < 0 ? "null" : std::to_string(drills.recorded))
             << ", \"drills_recorded\": " << drills.drillsRecorded
             << ", \"recorded_more_than_once\": " << drills.recordedTwice
             << ", \"enter_written_ms\": " << jsonNumber(drills.sendSpanMs)
             << ", \"first_exit_ms\": " << jsonNumber(drills.firstExitMs)
             << ", \"last_exit_ms\": " << jsonNumber(drills.endingMs) << ", \"problems\": [";
        for (size_t i = 0; i < drills.problems.size(); ++i) json << (i ? ", " : "") << jsonString(drills.problems[i]);
        json << "], \"verdict\": " << jsonString(drills.passed ? "PASS" : "FAIL") << "}";
    }
    json << "\n}\n";
    std::ofstream file(path);
    file << json.str();
    // The flush has to come before the test: the text may still sit in the stream's buffer, and a
    // write that failed in the destructor would go unreported. A file that could not be opened has
    // already put the stream in a failed state, so that case returns false here too.
    return static_cast<bool>(file.flush());
}

}  // namespace keylark::bench
