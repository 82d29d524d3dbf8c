#include "history/history_access.hpp"

#include <memory>
#include <mutex>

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

HistoryAccess historyFoundWhenUsed(std::function<HistoryPath()> findPlace) {
    struct Place {
        std::once_flag found;
        std::function<HistoryPath()> find;
        HistoryPath place;
    };
    auto shared = std::make_shared<Place>();
    shared->find = std::move(findPlace);
    auto place = [shared]() -> const HistoryPath& {
        std::call_once(shared->found, [&] { shared->place = shared->find(); });
        return shared->place;
    };
    auto noPlace = [](const HistoryPath& where) { return std::string(noPlaceLead) + where.error; };
    HistoryAccess history;
    history.readReport = [place, noPlace](const std::string& today) {
        const HistoryPath& where = place();
        if (!where.ok()) return HistoryReport{HistoryStatus::Damaged, noPlace(where), {}};
        return readProgressReport(where.path, today);
    };
    history.readEveryRun = [place, noPlace](const std::function<void(const RunRow&)>& each) {
        const HistoryPath& where = place();
        if (!where.ok()) return HistoryRead{HistoryStatus::Damaged, noPlace(where)};
        return readEveryRun(where.path, each);
    };
    history.readRecentKeys = [place, noPlace] {
        const HistoryPath& where = place();
        if (!where.ok()) {
            HistoryKeys keys;
            keys.status = HistoryStatus::Damaged;
            keys.error = noPlace(where);
            return keys;
        }
        return readRecentKeys(where.path);
    };
    history.recordRun = [place](const RunRecord& record) {
        const HistoryPath& where = place();
        return where.ok() ? recordRun(where.path, record) : where.error;
    };
    return history;
}

}  // namespace keylark
