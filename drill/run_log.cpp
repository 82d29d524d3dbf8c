/*
 * Builds the record of a run from events reported with the caller's clock readings in
 * microseconds. A line passes from logLineStart through logKey to logLine, which moves it into
 * log.lines; endRunLines does so for one left unfinished. Pauses add up in pausedMicros, which is
 * taken off line and drill times alike.
 */
#include "drill/run_log.hpp"

#include <algorithm>
#include <utility>

namespace keylark {

LessonIdentity lessonIdentity(const std::optional<std::string>& lessonPath) {
    if (!lessonPath) return {};
    return {LessonKind::File, std::nullopt, *lessonPath};
}

void logDrillStart(RunLog& log, const LocalTime& now, std::int64_t nowMicros) {
    log.began = true;
    log.record.startedAt = now;
    log.startMicros = nowMicros;
}

void logPauseStart(RunLog& log, std::int64_t nowMicros) {
    // A second start keeps the first one's time; before the drill begins or after it ends, nothing
    // is noted.
    if (log.began && log.endMicros < 0 && log.pauseStartMicros < 0) log.pauseStartMicros = nowMicros;
}

void logPauseEnd(RunLog& log, std::int64_t nowMicros) {
    if (log.pauseStartMicros < 0) return;
    log.pausedMicros += nowMicros - log.pauseStartMicros;
    log.pauseStartMicros = -1;
    log.pauses++;
}

void logDrillEnd(RunLog& log, std::int64_t nowMicros) {
    if (!log.began || log.endMicros >= 0) return;
    // Closed before endMicros is set, because drillMicros adds no open pause to an ended drill.
    logPauseEnd(log, nowMicros);
    log.endMicros = nowMicros;
}

void logLineStart(RunLog& log, std::string_view asked, std::int64_t nowMicros) {
    log.line = LineRecord{std::string(asked), {}, false};
    // Room for a key per character at once, rather than growing key by key.
    log.line.typed.reserve(asked.size());
    log.lineShown = true;
    log.lineStartMicros = nowMicros;
    log.pausedAtLineStart = log.pausedMicros;
    log.pausesAtLastKey = log.pauses;
}

void logKey(RunLog& log, std::string_view expected, char typed, std::int64_t nowMicros) {
    // The true counts, whole numbers whatever the panel's single precision
    // makes of them.
    log.record.keysTyped++;
    // Past the line's end expected is empty and equals no key, so the key counts as an error.
    if (expected != std::string_view(&typed, 1)) log.record.errorsJudged++;
    if (!log.lineShown) return;
    const std::int64_t paused = log.pausedMicros - log.pausedAtLineStart;
    const std::int64_t micros = std::max<std::int64_t>(0, nowMicros - log.lineStartMicros - paused);
    std::int64_t atMs = micros / 1000;
    if (!log.line.typed.empty()) atMs = std::max(atMs, log.line.typed.back().atMs);
    // The flag tells that a pause ended since the previous key, or since the line start for the
    // first key.
    log.line.typed.push_back({typed, atMs, log.pauses != log.pausesAtLastKey});
    log.pausesAtLastKey = log.pauses;
}

void logLine(RunLog& log) {
    log.record.lines++;
    if (!log.lineShown) return;
    markLineEnd(log.line);
    log.lines.push_back(std::move(log.line));
    log.line = LineRecord{};
    log.lineShown = false;
}

const std::vector<LineRecord>& endRunLines(RunLog& log) {
    // A partly typed line is kept without raising record.lines; an untouched one is dropped.
    if (log.lineShown && !log.line.typed.empty()) {
        markLineEnd(log.line);
        log.lines.push_back(std::move(log.line));
    }
    log.line = LineRecord{};
    log.lineShown = false;
    return log.lines;
}

std::int64_t drillMicros(const RunLog& log, std::int64_t nowMicros) {
    if (!log.began) return 0;
    std::int64_t end = log.endMicros >= 0 ? log.endMicros : nowMicros;
    std::int64_t paused = log.pausedMicros;
    // An open pause holds the result still: started at 0 s, paused at 10 s, asked at 15 s, it
    // gives 15 - 0 - 5 = 10 s.
    if (log.endMicros < 0 && log.pauseStartMicros >= 0) paused += nowMicros - log.pauseStartMicros;
    return end - log.startMicros - paused;
}

}  // namespace keylark
