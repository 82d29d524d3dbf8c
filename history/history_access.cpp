/*
 * Ties the history's procedures to one path, or, when there is no place for a history, hands back
 * a record carrying only the reason.
 */
#include "history/history_access.hpp"

#include "history/history_query.hpp"

namespace keylark {

HistoryAccess historyAt(const std::string& path) {
    HistoryAccess history;
    // The path is captured by copy because these functions outlive the parameter. Each read opens
    // the file anew in its own transaction, so a run recorded between two reads shows only in the
    // second.
    history.readReport = [path](const std::string& today, const LayoutFilter& layout) {
        return readProgressReport(path, today, layout);
    };
    history.readEveryRun = [path](const std::function<void(const StoredRun&)>& each, const LayoutFilter& layout) {
        return readEveryRun(path, each, layout);
    };
    history.readEveryRunWithKeys = [path](const std::function<void(const StoredRun&)>& each,
                                          const LayoutFilter& layout) {
        return readEveryRunWithKeys(path, each, layout);
    };
    history.readRecentKeys = [path](const LayoutFilter& layout) { return readRecentKeys(path, layout); };
    history.readRunLines = [path](std::optional<std::int64_t> runNumber, const LayoutFilter& layout) {
        return readRunLines(path, runNumber, layout);
    };
    history.readCourseRuns = [path](const std::string& layout) { return readCourseRuns(path, layout); };
    history.recordRun = [path](const RunToStore& record) { return recordRun(path, record); };
    return history;
}

HistoryAccess historyAccess(const HistoryPath& place) {
    if (place.ok()) return historyAt(place.path);
    // No procedure is assigned on this branch, so noPlace has to be checked before one is called.
    HistoryAccess history;
    history.noPlace = place.error;
    return history;
}

}  // namespace keylark
