// The commands that show the learner's progress without the drill's screen:
// keylark --stats prints the report (or every run as CSV or JSON) on
// standard output, and keylark --weak makes the lesson of the weakest keys
// in a temporary file, for the drill to take as any lesson file. Both read
// the history read-only and need no terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "progress/report_text.hpp"
#include "progress/run_export.hpp"

namespace keylark {

// What the report's style is chosen by: whether standard output is a
// terminal and its width (0 when it tells none), and the variables COLUMNS,
// TERM and NO_COLOR (null when unset) and the locale's name.
struct OutputSurroundings {
    bool terminal = false;
    int terminalWidth = 0;
    const char* columns = nullptr;
    const char* term = nullptr;
    const char* noColour = nullptr;
    bool utf8Locale = false;
};
// How the report is drawn: the terminal's width (else COLUMNS when it is a
// number, else 80); colour on a terminal unless NO_COLOR is set and not
// empty; Unicode on a terminal with a UTF-8 locale. A terminal whose TERM is
// unset, empty or "dumb" gets neither colour nor Unicode.
ReportStyle reportStyleFor(const OutputSurroundings& surroundings);
// The same for standard output as it is.
ReportStyle standardOutputStyle();
// Today's local date, "2024-12-24".
std::string localToday();

// Prints the report of the history at path, as of today, on out in style, or
// with a format every run as records. An empty or missing history is one
// friendly line (or, as records, none) and status 0; a history that cannot be
// read is one line on err and status 1.
int printStats(const std::string& path, const std::string& today, const ReportStyle& style,
               std::optional<ExportFormat> format, std::FILE* out, std::FILE* err);
// The same for the user's own history, on standard output.
int printStats(std::optional<ExportFormat> format);

// A lesson file in the temporary folder, removed when this goes. The path
// can only be read, so that no copy of it can take the file's removal away.
class TemporaryLesson {
public:
    TemporaryLesson() = default;
    explicit TemporaryLesson(std::string path) : path_(std::move(path)) {}
    TemporaryLesson(TemporaryLesson&& other) noexcept;
    TemporaryLesson& operator=(TemporaryLesson&& other) noexcept;
    ~TemporaryLesson();
    const std::string& path() const { return path_; }  // empty when there is none

private:
    std::string path_;
};

// The words a weak-key lesson is made of: those of the word list at
// dictionaryPath, else those of the sentences (sentenceWords) of the bundled
// course's lesson files in bundledFolder/course, else of the bundled lesson
// keylrk.dta beside them; never the drill lines' letter patterns.
inline constexpr std::string_view systemWordList = "/usr/share/dict/words";
std::vector<std::string> weakLessonWords(const std::string& dictionaryPath,
                                         const std::optional<std::string>& bundledFolder);

// What keylark --weak does: the lesson to drill, or the texts to print and
// the exit status when there is none (no history yet, no key weak enough, a
// history that cannot be read).
struct WeakLessonPlan {
    TemporaryLesson lesson;
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
};

// The plan from the history at path and these words. The seed defaults to
// the number of runs recorded, so that each new run brings new words.
// temporaryFolder is where the lesson is written.
WeakLessonPlan planWeakLesson(const std::string& path, const std::vector<std::string>& words,
                              std::optional<std::uint64_t> seed, const std::string& temporaryFolder);
// The same for the user's own history, the system's words and $TMPDIR.
WeakLessonPlan planWeakLesson(std::optional<std::uint64_t> seed, const std::optional<std::string>& bundledFolder);

}  // namespace keylark
