// The commands that show the learner's progress without the drill's screen:
// keylark --stats prints the report (or every run as CSV or JSON) on
// standard output, and keylark --weak makes the lesson of the weakest keys
// in a temporary file, for the drill to take as any lesson file. Both read
// the history read-only and need no terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.hpp"
#include "commands/launch.hpp"
#include "commands/world.hpp"
#include "progress/report_text.hpp"
#include "progress/run_export.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {

// How the report is drawn: the terminal's width (else COLUMNS when it is a
// number, else 80); color on a terminal unless NO_COLOR is set and not
// empty; Unicode on a terminal with a UTF-8 locale. A terminal whose TERM is
// unset, empty or "dumb" gets neither color nor Unicode.
ReportStyle reportStyleFor(const OutputSurroundings& surroundings);

// Writes the report of the world's history, as of its today, on its
// standard output in style, or with a format every run as records. An empty
// or missing history is one friendly line (or, as records, none) and status
// 0; a history that cannot be read, or a report that cannot be written, is
// one line on standard error and status 1.
// The report lists every lesson of the course with its pass mark when the
// course could be read.
// The report's keyboard is the one given, else the US keyboard.
Answer printStats(World& world, const ReportStyle& style, std::optional<ExportFormat> format,
                  const CoursePath* course = nullptr, const std::optional<KeyboardLayout>& keyboard = std::nullopt,
                  const LayoutFilter& layout = std::string(defaultLayout));
// The same in the style the world's standard output calls for.
Answer printStats(World& world, std::optional<ExportFormat> format);
// The report in that style, with the course.
Answer printStats(World& world, const CoursePath& course);

// The words a weak-key lesson is made of: those of the world's word list,
// else those of the sentences (sentenceWords) of the bundled course's lesson
// files, else of the bundled lesson keylrk.dta beside them; never the drill
// lines' letter patterns.
std::vector<std::string> weakLessonWords(World& world);

// The words a lesson of chosen keys is made of, in the order they are
// preferred: those of the sentences of the bundled course's lesson files
// (else of the bundled lesson keylrk.dta), the common short words, then the
// world's word list.
LessonWords lessonWords(World& world);

// What keylark --weak and --keys make: the lesson to drill with the keys it
// drills, or the texts to print and the exit status when there is none (no
// history yet, no key weak enough, a history that cannot be read).
struct WeakLessonPlan {
    TemporaryLesson lesson;
    std::string keys;  // the keys drilled, in the lesson's order
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
};

// The plan from the world's history and these words, the lesson written in
// its temporary folder. The seed defaults to the number of runs recorded, so
// that each new run brings new words.
// The keys are those of the runs on the layout given.
WeakLessonPlan planWeakLesson(World& world, const std::vector<std::string>& words, std::optional<std::uint64_t> seed,
                              const std::string& layout = std::string(defaultLayout));
// The plan of the keys the learner practised: those the course has taught up
// to the learner's place (courseKeys) and those asked for in the recent
// runs; the lesson drills only those, in the words given.
WeakLessonPlan planWeakLesson(World& world, const LessonWords& words, std::string_view courseKeys,
                              std::optional<std::uint64_t> seed, const std::string& layout);
// The lesson of the keys named (keylark --keys=LIST, as keyList reads it),
// its words of keys practised as for --weak. It needs no history; one that
// cannot be read is said and nothing is made. The seed defaults as for
// --weak.
WeakLessonPlan planNamedKeysLesson(World& world, std::string_view keys, const LessonWords& words,
                                   std::string_view courseKeys, std::optional<std::uint64_t> seed,
                                   const std::string& layout);

}  // namespace keylark
