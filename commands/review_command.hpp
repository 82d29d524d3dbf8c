// keylark --review [RUN]: one run of the history line by line, each line as
// asked and as typed, aligned, with its slips marked (progress/review_text),
// on standard output as text or JSON. Reads the history read-only and needs
// no terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/answer.hpp"
#include "commands/world.hpp"
#include "progress/report_text.hpp"
#include "progress/run_columns.hpp"

namespace keylark {

// The review of the run numbered run (as the export numbers the runs: its
// id), or of the last run, in style or as JSON. A run recorded before the
// lines were kept, or an empty history, is one line and status 0; a run the
// history does not hold, a history that cannot be read or lines whose
// record is damaged, one line on standard error and status 1.
Answer printReview(World& world, const ReportStyle& style, std::optional<std::int64_t> run, bool json);
// The same in the style the world's standard output calls for.
Answer printReview(World& world, std::optional<std::int64_t> run, bool json);

// How the review names its run: "Review of run 42: #3 home-row-s-l,
// 2024-12-24 09:05".
std::string reviewHeading(const StoredRun& run);

}  // namespace keylark
