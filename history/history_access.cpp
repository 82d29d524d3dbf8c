#include "history/history_access.hpp"

#include "history/history_query.hpp"

namespace keylark {

HistoryAccess historyAt(const std::string& path) {
    HistoryAccess history;
    history.readReport = [path](const std::string& today) { return readProgressReport(path, today); };
    history.readEveryRun = [path](const std::function<void(const RunRow&)>& each) { return readEveryRun(path, each); };
    history.readRecentKeys = [path] { return readRecentKeys(path); };
    history.recordRun = [path](const RunRecord& record) { return recordRun(path, record); };
    return history;
}

HistoryAccess historyAccess(const HistoryPath& place) {
    if (place.ok()) return historyAt(place.path);
    HistoryAccess history;
    history.noPlace = place.error;
    return history;
}

}  // namespace keylark
