// What the program does with its command line, decided before the terminal
// is touched: texts to print and an exit status, or a drill to run with its
// settings and lesson. main prints the texts and runs the drill; everything
// else is here, over the files part of a platform, so the tests can run it.
#pragma once

#include <optional>
#include <string>

#include "console/platform.hpp"
#include "drill/command_line.hpp"
#include "drill/driver.hpp"

namespace keylark {

inline constexpr int fileErrorStatus = 1;

struct LaunchPlan {
    // Print standardOutput and standardError; then run the drill when
    // runsDrill, or end with exitStatus.
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0;
    bool runsDrill = false;
    DrillSettings settings = drillSettings;
    // The file to drill; none: the drive search for the lesson.
    std::optional<std::string> lessonPath;
    // The lesson as the history names it, and whether the run goes there.
    LessonIdentity lesson;
    bool recordsRun = true;
};

// The plan for a command line. files needs only its lesson-file members;
// a file to drill is opened and read there, once, to see that it holds a
// line to drill. bundledFolder is the folder of the bundled lesson (drive
// d:), whose course/ folder holds the course; none when it has no place.
LaunchPlan planLaunch(const CommandLine& line, Platform& files, const std::optional<std::string>& bundledFolder);

}  // namespace keylark
