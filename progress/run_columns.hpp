// A run as the history stores it, one row of its runs table, and the one
// list of that row's columns. The insert and the selects of the history
// (history/), and the names and fields of the export (run_export.hpp), all
// come from runColumns; a test holds the schema the history creates to it.
// A new stored column is a field here, an entry in runColumns, its value in
// storedRun, and a migration of the schema.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "progress/run_record.hpp"

namespace keylark {

// A run as the history holds it and gives it back: the texts and numbers of
// its columns.
struct StoredRun {
    std::int64_t id = 0;
    std::string startedAt;  // local time with UTC offset: 2024-12-24T09:05:23+01:00
    std::string endedAt;
    std::string localDay;  // 2024-12-24
    std::int64_t startedUnix = 0;
    double drillSeconds = 0;
    std::string ending;  // endingName: farewell, lost-terminal, signal or fatal
    std::string lessonKind;  // lessonKindName: drives, course, file or weak
    std::optional<std::int64_t> lessonNumber;
    std::string lessonName;
    std::string lessonHash;
    std::int64_t lines = 0;
    std::int64_t keystrokes = 0;
    std::int64_t errors = 0;
    float accuracy = 0;  // percent, as the panel last showed it
    float wordsPerMinute = 0;  // as the panel last showed it
    // Kept since the second version of the history; the runs from before
    // have the layout "us" and none of the rest.
    std::string layout{defaultLayout};
    std::optional<std::int64_t> keysTyped;  // the true counts beside the panel's
    std::optional<std::int64_t> errorsJudged;
    std::optional<std::int64_t> lessonLines;
    std::optional<std::int64_t> slipsSubstituted;  // the aligned slips by kind
    std::optional<std::int64_t> slipsExtra;
    std::optional<std::int64_t> slipsMissed;
    std::optional<std::int64_t> slipsSwapped;
    std::optional<std::int64_t> linesEndedEarly;

    // Not columns of the runs table but the run's rows of key_counts and
    // confusions, read with it only for the JSON export (readEveryRun
    // with keys); empty otherwise.
    struct KeyRow {
        char expected = ' ';
        std::int64_t asked = 0;
        std::int64_t missed = 0;
    };
    struct ConfusionRow {
        char expected = ' ';
        char typed = ' ';
        std::int64_t count = 0;
    };
    std::vector<KeyRow> keyRows;
    std::vector<ConfusionRow> confusionRows;
};

// The true counts of a run's keys and errors: those the drill judged, or the
// panel's for a run from before they were kept.
inline std::int64_t keysOf(const StoredRun& run) { return run.keysTyped.value_or(run.keystrokes); }
inline std::int64_t errorsOf(const StoredRun& run) { return run.errorsJudged.value_or(run.errors); }

// The field of StoredRun a column is kept in; its type decides how the column
// is stored (INTEGER, INTEGER or NULL, REAL, TEXT) and exported. A float
// widens to a double exactly, so it reads back as the same float.
using RunField = std::variant<std::int64_t StoredRun::*, std::optional<std::int64_t> StoredRun::*, double StoredRun::*,
                              float StoredRun::*, std::string StoredRun::*>;

struct RunColumn {
    std::string_view name;
    RunField field;
};

// The columns of the runs table, in its order; id first.
// clang-format off
inline const std::array<RunColumn, 25> runColumns{{
    {"id",               &StoredRun::id},
    {"started_at",       &StoredRun::startedAt},
    {"ended_at",         &StoredRun::endedAt},
    {"local_day",        &StoredRun::localDay},
    {"started_unix",     &StoredRun::startedUnix},
    {"drill_seconds",    &StoredRun::drillSeconds},
    {"ending",           &StoredRun::ending},
    {"lesson_kind",      &StoredRun::lessonKind},
    {"lesson_number",    &StoredRun::lessonNumber},
    {"lesson_name",      &StoredRun::lessonName},
    {"lesson_hash",      &StoredRun::lessonHash},
    {"lines",            &StoredRun::lines},
    {"keystrokes",       &StoredRun::keystrokes},
    {"errors",           &StoredRun::errors},
    {"accuracy",         &StoredRun::accuracy},
    {"words_per_minute", &StoredRun::wordsPerMinute},
    {"layout",           &StoredRun::layout},
    {"keys_typed",       &StoredRun::keysTyped},
    {"errors_judged",    &StoredRun::errorsJudged},
    {"lesson_lines",     &StoredRun::lessonLines},
    {"slips_substituted", &StoredRun::slipsSubstituted},
    {"slips_extra",      &StoredRun::slipsExtra},
    {"slips_missed",     &StoredRun::slipsMissed},
    {"slips_swapped",    &StoredRun::slipsSwapped},
    {"lines_ended_early", &StoredRun::linesEndedEarly},
}};
// clang-format on

// The column names joined by ", ", for a select of whole runs.
std::string runColumnList();

// The row a finished run is stored as; its id is 0 until the history gives
// it one.
StoredRun storedRun(const RunToStore& record);

}  // namespace keylark
