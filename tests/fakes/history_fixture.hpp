// Histories of runs written into real SQLite files for the tests: the
// program's own schema with rows of the test's choosing, and a small fixed
// history of a learner's last six weeks that the report's pictures are drawn
// from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "progress/progress_report.hpp"

namespace keylark::fakes {

// A run with its key counts (expected character, asked, missed) and its
// confusions.
struct FixtureKey {
    char expected;
    std::int64_t asked;
    std::int64_t missed;
};
struct FixtureRun {
    StoredRun run;
    std::vector<FixtureKey> keys;
    std::vector<Confusion> confusions;
};

// Creates the history at path as the program does, and writes the runs into
// it in one transaction, their fields exactly as given (ids kept when set).
void writeHistory(const std::filesystem::path& path, const std::vector<FixtureRun>& runs);
// Runs SQL on the database at path (creating it if need be).
void runSql(const std::filesystem::path& path, const std::string& sql);

// The local day the sample history is read on, and the sample: 22 runs over
// six weeks of course lessons, a file of the learner's own, the bundled
// lesson and a weak-key drill, faster and surer as the weeks go on, with r
// and t, b and v, and ; and l often mixed up.
inline const std::string sampleToday = "2024-12-24";
std::vector<FixtureRun> sampleHistory();

// A run started on the local day offset days from sampleToday, at hour:minute
// (UTC+1), with the given figures; the other fields plausible.
StoredRun sampleRun(int offset, int hour, int minute, double drillSeconds, std::int64_t keystrokes, std::int64_t errors,
                    float wordsPerMinute);

}  // namespace keylark::fakes
