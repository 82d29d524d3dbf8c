/*
 * Shows one recorded run line by line, as text or as JSON. printReview reads the run, rebuilds its
 * line records, has them reviewed and writes the result, turning each way this can fail or find
 * nothing into a message and a status. reviewHeading names the run for the text form only.
 */
#include "commands/review_command.hpp"

#include "commands/progress_command.hpp"
#include "console/problem_line.hpp"
#include "progress/report.hpp"
#include "progress/review_text.hpp"
#include "progress/run_lines.hpp"

namespace keylark {

std::string reviewHeading(const StoredRun& run) {
    // "2024-12-24T09:05:23+01:00" as "2024-12-24 09:05".
    std::string started = run.startedAt.substr(0, 16);
    // Index 10 is the "T" between date and time. The size test keeps a shorter start time from
    // being written past its end.
    if (started.size() > 10) started[10] = ' ';
    return "Review of run " + std::to_string(run.id) + ": " + lessonLabel(run) + ", " + started;
}

Answer printReview(World& world, const ReportStyle& style, std::optional<std::int64_t> run, bool json) {
    if (!world.history.noPlace.empty())
        return printing(problemLine("the history has no place: " + world.history.noPlace), 1);
    const HistoryRunLines read = world.history.readRunLines(run, std::nullopt);
    if (read.status == HistoryStatus::Damaged) return printing(problemLine(read.error), 1);
    if (read.status == HistoryStatus::Empty) {
        // Empty has two meanings: a run asked for by number is not there, which is an error, or no
        // run exists at all, which is not.
        if (run) return printing(problemLine("the history holds no run " + std::to_string(*run)), 1);
        return printing("No runs recorded yet, so none to review.\n");
    }
    const std::string name = "Run " + std::to_string(read.run.id);
    // Tested before recordedLines, so that a run without kept lines is not judged by the parser
    // that tells damage.
    if (read.lines.empty())
        return printing(name + " was recorded before keylark kept the lines it drilled: there is nothing to review.\n");
    const std::optional<std::vector<LineRecord>> lines = recordedLines(read.lines);
    if (!lines) return printing(problemLine("run " + std::to_string(read.run.id), "its lines' record is damaged"), 1);
    const RunReview review = reviewRun(*lines);
    const std::string text = json ? reviewJson(review) : reviewText(review, reviewHeading(read.run), style);
    Answer answer;
    // A failed write alone already gives status 1, even if the flush below reports nothing.
    answer.exitStatus = world.standardOutput.write(text) ? 0 : 1;
    const std::string problem = world.standardOutput.flush();
    if (!problem.empty()) {
        answer.standardError = problemLine("cannot write the review: " + problem);
        answer.exitStatus = 1;
    }
    return answer;
}

Answer printReview(World& world, std::optional<std::int64_t> run, bool json) {
    return printReview(world, reportStyleFor(world.output), run, json);
}

}  // namespace keylark
