// The drill and the course: what the program does with a command line that
// asks for a lesson, or for the listing of the course, decided before the
// terminal is touched, over the files part of the devices record, so that
// the tests can run it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "console/devices.hpp"
#include "progress/history_reads.hpp"
#include "progress/learning_path.hpp"

namespace keylark {

// A lesson made for this run in a file of its own (the weak-key lesson),
// which the history names for what it drills.
struct MadeLesson {
    std::string path;
    LessonIdentity identity;
};

// What the learning path brings to a launch: the rule that passes a lesson,
// the layout and its course, the history's runs of the course lessons on
// that layout (none without a history), and whether --list marks passed lessons with a check mark (a
// UTF-8 terminal) or a '*'.
struct LearningPath {
    PassRule rule;
    std::string layout = "us";
    // The folder of that layout's course; none: the bundled course, in
    // course/ beside the bundled lesson.
    std::optional<std::string> courseFolder;
    std::function<CourseRunsRead(const std::string& layout)> readRuns;
    bool utf8 = false;
};

// The course as the learning path sees it: its lessons with their lines,
// and the progress through them the history shows. progress holds even
// without a history (nothing passed, lesson 1 next); history tells whether
// runs were found, and problem (a line for standard error) why the course or
// the history could not be read.
struct CoursePath {
    std::vector<PathLesson> lessons;
    CourseProgress progress;
    HistoryStatus history = HistoryStatus::Empty;
    std::string courseProblem;
    std::string historyProblem;
};

// The keys the bundled course has taught up to the learner's place: those of
// the lessons before the course position and of the lesson there (every key
// it teaches once every lesson is passed); none without a course.
std::string courseKeysTaught(Devices& files, const std::optional<std::string>& bundledFolder, const LearningPath& path);

// The course beside the bundled lesson and the history's progress through it.
CoursePath readCoursePath(Devices& files, const std::optional<std::string>& bundledFolder, const LearningPath& path);

// The answer for a command line. files needs only its lesson-file members;
// a file to drill is opened and read there, once, to see that it holds a
// line to drill. bundledFolder is the folder of the bundled lesson (drive
// d:), whose course/ folder holds the course; none when it has no place.
// With a made lesson the drill is of that file. The learning path marks the
// listing, chooses the lesson of --next and judges a run of the course.
Answer planLaunch(const CommandLine& line, Devices& files, const std::optional<std::string>& bundledFolder,
                  const std::optional<MadeLesson>& made = std::nullopt, const LearningPath& path = {});

}  // namespace keylark
