// What pty_bench makes of its runs: each figure as the median over the runs
// with its target and a PASS or MISS, printed as a table and written as JSON.
#pragma once

#include <string>
#include <vector>

#include "concurrent_drills.hpp"
#include "measure.hpp"

namespace keylark::bench {

enum class Bound { None, AtMost, Below };

struct Figure {
    std::string id;  // the JSON name
    std::string name;  // the table name
    std::string unit;
    std::vector<double> values;  // one per run
    Bound bound = Bound::None;
    double limit = 0;
    std::string targetText;
};

// The figures of all runs, in the order of the table.
std::vector<Figure> collectFigures(const std::vector<RunFigures>& runs);
// Prints the table of figures and the runs' notes.
void printTable(const Options& options, const std::vector<RunFigures>& runs, const std::vector<Figure>& figures);
// Prints, from one run, the bytes of the first clock change of each idle
// window and of a typical answer to a right and to a wrong key.
void printTrace(const RunFigures& run);
// Prints what the drills ending at once did and left in their history, with
// PASS or FAIL; nothing when the step was left out.
void printConcurrentDrills(const ConcurrentDrills& drills);
// Writes the figures as JSON; false when the file cannot be written.
bool writeJson(const std::string& path, const Options& options, const std::vector<RunFigures>& runs,
               const std::vector<Figure>& figures, const ConcurrentDrills& drills);

}  // namespace keylark::bench
