/*
 * Writes the sample history to a database in a temporary folder and reads it back through the real
 * query.
 */
#include "stats_picture.hpp"

#include <stdexcept>

#include "fakes/history_fixture.hpp"
#include "fakes/temp_folder.hpp"
#include "history/history_query.hpp"

namespace keylark::docs {

ProgressReport sampleProgressReport() {
    fakes::TempFolder folder;
    const auto path = folder.path / "history.sqlite3";
    fakes::writeHistory(path, fakes::sampleHistory());
    HistoryReport read = readProgressReport(path.string(), fakes::sampleToday);
    // Throwing here stops write_stats_picture before it has written any picture.
    if (read.status != HistoryStatus::Read) throw std::runtime_error("the sample history reads as " + read.error);
    return read.report;
}

}  // namespace keylark::docs
