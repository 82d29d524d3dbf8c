// What every command answers: the text for standard output, the text for
// standard error, the exit status, and for the drill what to run. main prints
// the texts and runs the drill; the commands decide everything else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drill/drill_state.hpp"
#include "drill/run_log.hpp"
#include "progress/learning_path.hpp"

namespace keylark {

inline constexpr int fileErrorStatus = 1;
inline constexpr int usageErrorStatus = 2;

// A lesson file made for one run (the weak-key lesson), taken away when this
// goes. The path can only be read, so that no copy of it can take the
// file's removal away.
class TemporaryLesson {
public:
    TemporaryLesson() = default;
    TemporaryLesson(std::string path, std::function<void(const std::string&)> remove)
        : path_(std::move(path)), remove_(std::move(remove)) {}
    TemporaryLesson(TemporaryLesson&& other) noexcept;
    TemporaryLesson& operator=(TemporaryLesson&& other) noexcept;
    ~TemporaryLesson();
    const std::string& path() const { return path_; }  // empty when there is none

private:
    void removeFile();
    std::string path_;
    std::function<void(const std::string&)> remove_;
};

// The drill to run: its settings, the file to drill (none: the drive search
// for the lesson), the lesson as the history names it, and whether the run
// goes there.
struct DrillRun {
    DrillSettings settings = drillSettings;
    std::optional<std::string> lessonPath;
    LessonIdentity lesson;
    bool recordsRun = true;
    // The keyboard layout the run is drilled on, as the history records it.
    std::string layout = "us";
    // The weak-key lesson's file, kept until the run is over, and the keys
    // it drills (for the lines after the final screen).
    TemporaryLesson madeLesson;
    std::string drilledKeys;
    // For a lesson of the course: the progress through the course before
    // this run and the rule that judges it, for the lines after the final
    // screen.
    std::optional<CourseProgress> courseProgress;
    PassRule passRule;
    // The hash the history records when the file drilled stands for another
    // (the ASCII form of a file): the other's.
    std::optional<std::uint64_t> lessonHash;
};

struct Answer {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
    std::optional<DrillRun> drill;
    // Once a drill is over: what keylark says below its final screen, a few
    // lines at most, each without its line end. The terminal shows them on
    // the rows under the final panel, which that screen leaves blank, so
    // that nothing pushes the panel away. standardError holds the problems
    // among them as well, for a standard error that is not the terminal the
    // drill ran on, and those of a run that did not end at the farewell
    // screen, which has no final panel and so no lines.
    std::vector<std::string> linesAfterFinalScreen;
};

// An answer that only prints text: on standard output for a status of 0,
// else on standard error.
Answer printing(std::string text, int exitStatus = 0);

}  // namespace keylark
