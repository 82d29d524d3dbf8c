/*
 * Turns a finished run into the row the history stores, and joins the column names for its
 * selects. Both rest on runColumns: storedRun fills the fields that table points at, leaving id at
 * 0.
 */
#include "progress/run_columns.hpp"

namespace keylark {

std::string runColumnList() {
    std::string list;
    for (const RunColumn& column : runColumns) {
        if (!list.empty()) list += ", ";
        list += column.name;
    }
    return list;
}

StoredRun storedRun(const RunToStore& record) {
    StoredRun row;
    row.startedAt = isoTimeText(record.startedAt);
    row.endedAt = isoTimeText(record.endedAt);
    row.localDay = localDayText(record.startedAt);
    row.startedUnix = unixSeconds(record.startedAt);
    row.drillSeconds = record.drillSeconds;
    row.ending = endingName(record.ending);
    row.lessonKind = lessonKindName(record.lessonKind);
    // An unset number leaves the field empty, which the export writes as null in JSON and as
    // nothing in CSV.
    if (record.lessonNumber) row.lessonNumber = *record.lessonNumber;
    row.lessonName = record.lessonName;
    row.lessonHash = hashText(record.lessonHash);
    row.lines = record.lines;
    row.keystrokes = record.keystrokes;
    row.errors = record.errors;
    row.accuracy = record.accuracy;
    row.wordsPerMinute = record.wordsPerMinute;
    row.layout = record.layout;
    row.keysTyped = record.keysTyped;
    row.errorsJudged = record.errorsJudged;
    row.lessonLines = record.lessonLines;
    // The slips come of the lines' alignment: without lines of record they
    // are not known.
    if (!record.lineRecords.empty()) {
        // Otherwise these five stay empty rather than 0, so unknown slips differ from none.
        // recordRunLines has to fill the record before this call.
        row.slipsSubstituted = record.slips.substitutions;
        row.slipsExtra = record.slips.extraKeys;
        row.slipsMissed = record.slips.missedKeys;
        row.slipsSwapped = record.slips.swaps;
        row.linesEndedEarly = record.linesEndedEarly;
    }
    return row;
}

}  // namespace keylark
