// The drill and the course: what the program does with a command line that
// asks for a lesson, or for the listing of the course, decided before the
// terminal is touched, over the files part of the devices record, so that
// the tests can run it.
#pragma once

#include <optional>
#include <string>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "console/devices.hpp"

namespace keylark {

// A lesson made for this run in a file of its own (the weak-key lesson),
// which the history names for what it drills.
struct MadeLesson {
    std::string path;
    LessonIdentity identity;
};

// The answer for a command line. files needs only its lesson-file members;
// a file to drill is opened and read there, once, to see that it holds a
// line to drill. bundledFolder is the folder of the bundled lesson (drive
// d:), whose course/ folder holds the course; none when it has no place.
// With a made lesson the drill is of that file.
Answer planLaunch(const CommandLine& line, Devices& files, const std::optional<std::string>& bundledFolder,
                  const std::optional<MadeLesson>& made = std::nullopt);

}  // namespace keylark
