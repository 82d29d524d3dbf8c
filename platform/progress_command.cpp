/*
 * Turns the recorded history into text on a stream, as a report or an export, and into a temporary
 * lesson file that drills the weak keys. For both jobs a short entry function finds the history's
 * path and the process's surroundings, then calls a fuller one that receives them as arguments.
 * Printing goes through writeAll, and printStats flushes at the end so that a late write failure
 * still changes the exit status. A weak lesson is planned from the recent key counts, written to a
 * new file and handed over as a TemporaryLesson, whose destructor deletes that file.
 */
#include "platform/progress_command.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/history_query.hpp"
#include "platform/history_store.hpp"
#include "platform/terminal_platform.hpp"
#include "progress/report.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark {
namespace {

// Word lists and lessons larger than this are not word lists or lessons.
constexpr std::uintmax_t largestWordFile = 32u << 20;

// The bytes of a regular file of a sensible size; none when it is missing,
// not a file, too large or unreadable.
std::optional<std::string> smallFileText(const std::filesystem::path& path) {
    std::error_code error;
    // When file_size fails it returns the largest uintmax_t value, which is above the limit, so
    // that failure is refused by the same comparison. A file of exactly 32 MiB still passes.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > largestWordFile)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

// Writes text on out; false when the stream fails (a full disk, a closed pipe).
bool writeAll(std::FILE* out, std::string_view text) {
    // Success may only mean that the text reached the stream's buffer; the fflush in printStats
    // finds a failure that comes later.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Every run as records, written as they are read, so that a long history
// never sits whole in memory.
int printRecords(const std::string& path, ExportFormat format, std::FILE* out, std::FILE* err) {
    // Held back rather than written at once, so a history that cannot be opened leaves out
    // untouched.
    std::string pending = exportStart(format);
    bool any = false;
    bool written = true;
    const HistoryRead read = readEveryRun(path, [&](const RunRow& run) {
        // The last argument is true for the first record only, because any is set after the call.
        pending += exportRecord(format, run, !any);
        any = true;
        // Written out in pieces of at least 65536 bytes. writeAll stands before written so that
        // one failed piece keeps the result false even when later pieces succeed.
        if (pending.size() >= (64u << 10)) {
            written = writeAll(out, pending) && written;
            pending.clear();
        }
    });
    if (read.status == HistoryStatus::Damaged) {
        std::fprintf(err, "keylark: %s\n", read.error.c_str());
        return 1;
    }
    // An empty history still gets its start and end, with any telling exportEnd that no record
    // came between them.
    pending += exportEnd(format, any);
    return writeAll(out, pending) && written ? 0 : 1;
}

// The temporary folder: $TMPDIR when it names a folder by an absolute path,
// else /tmp.
std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

}  // namespace

// Works from its argument alone, without touching the environment. The width is the terminal's if
// known, then COLUMNS, then the ReportStyle default; output to a pipe with COLUMNS=100 is thus 100
// wide, without colour or UTF-8.
ReportStyle reportStyleFor(const OutputSurroundings& surroundings) {
    ReportStyle style;
    int fromVariable = 0;
    if (surroundings.columns != nullptr) {
        const std::string_view text = surroundings.columns;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), fromVariable);
        // The whole text must be a number: 80x stops before its end and counts as not set. A
        // negative number parses, but the test for more than 0 below ignores it.
        if (problem != std::errc() || end != text.data() + text.size()) fromVariable = 0;
    }
    if (surroundings.terminal && surroundings.terminalWidth > 0)
        style.width = surroundings.terminalWidth;
    else if (fromVariable > 0)
        style.width = fromVariable;
    const std::string_view term = surroundings.term != nullptr ? surroundings.term : "";
    const bool capable = surroundings.terminal && !term.empty() && term != "dumb";
    // An empty NO_COLOR counts as not set. It turns off colour only and leaves the UTF-8 choice
    // alone.
    const bool noColour = surroundings.noColour != nullptr && surroundings.noColour[0] != '\0';
    style.colour = capable && !noColour;
    style.utf8 = capable && surroundings.utf8Locale;
    return style;
}

ReportStyle standardOutputStyle() {
    OutputSurroundings surroundings;
    surroundings.terminal = isatty(STDOUT_FILENO) == 1;
    winsize size{};
    // A terminal may report 0 columns, which reportStyleFor treats as unknown before it tries
    // COLUMNS.
    if (surroundings.terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) surroundings.terminalWidth = size.ws_col;
    surroundings.columns = std::getenv("COLUMNS");
    surroundings.term = std::getenv("TERM");
    surroundings.noColour = std::getenv("NO_COLOR");
    surroundings.utf8Locale = localeIsUtf8();
    return reportStyleFor(surroundings);
}

// Today in the local time zone, in the year-first form that the history queries compare with
// local_day as text. It takes ten characters and a null, so 16 bytes are enough for a four-digit
// year.
std::string localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Returns the exit status: 0 when all was written, else 1. An empty history is no error, and the
// report form then prints a fixed text.
int printStats(const std::string& path, const std::string& today, const ReportStyle& style,
               std::optional<ExportFormat> format, std::FILE* out, std::FILE* err) {
    int status = 0;
    if (format) {
        status = printRecords(path, *format, out, err);
    } else {
        const HistoryReport read = readProgressReport(path, today);
        if (read.status == HistoryStatus::Damaged) {
            std::fprintf(err, "keylark: %s\n", read.error.c_str());
            return 1;
        }
        const std::string text = read.status == HistoryStatus::Empty ? std::string(emptyHistoryText) + "\n"
                                                                     : reportText(read.report, style);
        status = writeAll(out, text) ? 0 : 1;
    }
    // Done whatever the status so far, since buffered text can fail as late as this. ferror also
    // catches an error that an earlier write left on the stream.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "keylark: cannot write the report: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}

int printStats(std::optional<ExportFormat> format) {
    const HistoryPath history = historyPath();
    if (!history.ok()) {
        std::fprintf(stderr, "keylark: the history has no place: %s\n", history.error.c_str());
        return 1;
    }
    return printStats(history.path, localToday(), standardOutputStyle(), format, stdout, stderr);
}

// Clearing the source is what passes the ownership on: a moved-from string may still hold its
// text, and the other object would then delete the file under the new owner.
TemporaryLesson::TemporaryLesson(TemporaryLesson&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

TemporaryLesson& TemporaryLesson::operator=(TemporaryLesson&& other) noexcept {
    if (this != &other) {
        // The file held so far is deleted before the new path is taken, as nothing would remember
        // it afterwards. Assigning an empty lesson is therefore a way to remove the file at once.
        if (!path_.empty()) ::unlink(path_.c_str());
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

// An empty path means that the object owns no file.
TemporaryLesson::~TemporaryLesson() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

// Prefers the dictionary and falls back to the bundled lessons when it cannot be read or yields no
// words. The result is empty when there is no bundled folder either.
std::vector<std::string> weakLessonWords(const std::string& dictionaryPath,
                                         const std::optional<std::string>& bundledFolder) {
    if (auto text = smallFileText(dictionaryPath)) {
        std::vector<std::string> words = listWords(*text);
        if (!words.empty()) return words;
    }
    if (!bundledFolder) return {};
    // The course's lessons, in the order of their names; the bundled lesson
    // when there is no course.
    std::vector<std::filesystem::path> lessons;
    std::error_code error;
    // With the error code, a missing course folder gives an iterator already at its end, so the
    // loop is skipped and the single bundled lesson is used.
    for (const auto& entry : std::filesystem::directory_iterator(*bundledFolder + "/course", error))
        if (entry.path().extension() == ".dta") lessons.push_back(entry.path());
    // A folder is listed in no fixed order; sorting makes the words come out in the same order on
    // each run.
    std::sort(lessons.begin(), lessons.end());
    if (lessons.empty()) lessons.push_back(*bundledFolder + "/keylrk.dta");
    std::string text;
    // The line break keeps the last word of one lesson from joining the first of the next. A
    // lesson that cannot be read adds only that break.
    for (const auto& lesson : lessons) text += smallFileText(lesson).value_or("") + "\n";
    return sentenceWords(text);
}

// Ends in one of three ways: an error text with exit status 1, a plain message when there is
// nothing to drill, or a lesson file owned by the plan. The file exists only as long as its
// TemporaryLesson, so the plan must be kept until the lesson has been read.
WeakLessonPlan planWeakLesson(const std::string& path, const std::vector<std::string>& words,
                              std::optional<std::uint64_t> seed, const std::string& temporaryFolder) {
    WeakLessonPlan plan;
    const HistoryKeys history = readRecentKeys(path);
    if (history.status == HistoryStatus::Damaged) {
        plan.standardError = "keylark: " + history.error + "\n";
        plan.exitStatus = 1;
        return plan;
    }
    if (history.status == HistoryStatus::Empty) {
        plan.standardOutput =
            "No runs recorded yet, so no weak keys to drill: start with the course "
            "(keylark --list shows its lessons).\n";
        return plan;
    }
    const std::vector<WeakKey> weak = weakKeys(history.keys, history.confusions);
    if (weak.empty()) {
        plan.standardOutput = "No key was missed often enough yet to drill it: a key counts once it was asked for " +
            std::to_string(weakKeyMinimumAsked) + " times and missed " + std::to_string(weakKeyMinimumMissed) +
            " times in your last " + std::to_string(keyWindowRuns) + " runs.\n";
        return plan;
    }
    // Without a given seed the number of recorded runs serves, so the seed stays the same until
    // another run is recorded.
    const std::string lesson = weakLessonText(weak, words, seed.value_or(static_cast<std::uint64_t>(history.runs)));

    std::string name = temporaryFolder + "/keylark-weak-XXXXXX.dta";
    // mkstemps replaces the six X in place, so name holds the real path afterwards. The 4 is the
    // length of .dta, which has to stay at the end.
    const int file = ::mkstemps(name.data(), 4);
    bool written = file >= 0;
    if (written) {
        // Ownership is taken before writing, so the file is removed even if a later step fails.
        plan.lesson = TemporaryLesson(name);
        written = ::write(file, lesson.data(), lesson.size()) == static_cast<ssize_t>(lesson.size());
        // close stands first so that the descriptor is released even after a failed write, and its
        // own failure counts as one of writing.
        written = ::close(file) == 0 && written;
    }
    if (!written) {
        plan.standardError = "keylark: cannot write the weak-key lesson in " + temporaryFolder + ": " +
            std::strerror(errno) + "\n";
        plan.exitStatus = 1;
        // Removes the incomplete file through the move assignment. It comes after the message is
        // built because unlink may change errno.
        plan.lesson = {};
    }
    return plan;
}

// Supplies the real history, word list and temporary folder. Without a place for the history it
// returns at once, before any word list is read.
WeakLessonPlan planWeakLesson(std::optional<std::uint64_t> seed, const std::optional<std::string>& bundledFolder) {
    const HistoryPath history = historyPath();
    if (!history.ok()) {
        WeakLessonPlan plan;
        plan.standardError = "keylark: the history has no place: " + history.error + "\n";
        plan.exitStatus = 1;
        return plan;
    }
    return planWeakLesson(history.path, weakLessonWords(std::string(systemWordList), bundledFolder), seed,
                          temporaryFolder());
}

}  // namespace keylark
