#include "drill/run_log.hpp"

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
    if (log.began && log.endMicros < 0 && log.pauseStartMicros < 0) log.pauseStartMicros = nowMicros;
}

void logPauseEnd(RunLog& log, std::int64_t nowMicros) {
    if (log.pauseStartMicros < 0) return;
    log.pausedMicros += nowMicros - log.pauseStartMicros;
    log.pauseStartMicros = -1;
}

void logDrillEnd(RunLog& log, std::int64_t nowMicros) {
    if (!log.began || log.endMicros >= 0) return;
    logPauseEnd(log, nowMicros);
    log.endMicros = nowMicros;
}

void logKey(RunLog& log, std::string_view expected, char typed) {
    // The true counts, whole numbers whatever the panel's single precision
    // makes of them.
    log.record.keysTyped++;
    if (expected != std::string_view(&typed, 1)) log.record.errorsJudged++;
    if (expected.size() != 1 || !isKeyCode(static_cast<unsigned char>(expected[0]))) return;
    char wanted = expected[0];
    KeyCount& count = keyCount(log.record, wanted);
    count.asked++;
    if (typed == wanted) return;
    count.missed++;
    log.record.confusions[{wanted, typed}]++;
}

void logLine(RunLog& log) { log.record.lines++; }

std::int64_t drillMicros(const RunLog& log, std::int64_t nowMicros) {
    if (!log.began) return 0;
    std::int64_t end = log.endMicros >= 0 ? log.endMicros : nowMicros;
    std::int64_t paused = log.pausedMicros;
    if (log.endMicros < 0 && log.pauseStartMicros >= 0) paused += nowMicros - log.pauseStartMicros;
    return end - log.startMicros - paused;
}

}  // namespace keylark
