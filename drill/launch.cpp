#include "drill/launch.hpp"

#include <algorithm>
#include <array>

#include "drill/course.hpp"
#include "drill/lesson_file.hpp"

namespace keylark {

namespace {

// The course lies in course/ beside the bundled lesson; its index there
// names the lessons in teaching order.
constexpr std::string_view courseFolderName = "/course";
constexpr std::string_view courseIndexName = "/index.tsv";

// A plan that only prints text: on standard output for a status of 0, else
// on standard error.
LaunchPlan printing(std::string text, int exitStatus = 0) {
    LaunchPlan plan;
    plan.exitStatus = exitStatus;
    (exitStatus == 0 ? plan.standardOutput : plan.standardError) = std::move(text);
    return plan;
}

// "keylark: what: problem", one line.
std::string problemLine(std::string_view what, std::string_view problem) {
    return std::string(programName) + ": " + std::string(what) + ": " + std::string(problem) + "\n";
}

// The drill, of a file once it is seen to hold a line to drill, or of the
// drive search.
LaunchPlan drillOf(const CommandLine& line, Console& console, const std::optional<std::string>& path,
                   const LessonIdentity& lesson) {
    if (path) {
        LessonFileSurvey survey = surveyLessonFile(console, *path, 1);
        if (!survey.problem.empty()) return printing(problemLine(*path, survey.problem), fileErrorStatus);
    }
    LaunchPlan plan;
    plan.runsDrill = true;
    plan.settings.errorBeepOff = plan.settings.errorBeepOff || line.noBeep;
    plan.lessonPath = path;
    plan.lesson = lesson;
    plan.recordsRun = !line.noRecord;
    return plan;
}

// Reads a small file whole into text; the file system's reason when it does
// not open or read, else empty.
std::string readWholeFile(Console& console, const std::string& path, std::string& text) {
    FileOpenResult opened = openConsolePath(console, path);
    if (!opened.ok()) return opened.error;
    std::array<char, 4096> buffer;
    std::string problem;
    for (;;) {
        FileReadResult read = console.platform.files.readFile(opened.handle, buffer.data(), buffer.size());
        if (!read.ok()) problem = read.error;
        if (!read.ok()) break;
        text.append(read.zerosSkipped, '\0');
        if (read.count == 0) break;
        text.append(buffer.data(), read.count);
    }
    closeConsoleFile(console, opened.handle);
    return problem;
}

struct Course {
    std::string folder;
    CourseIndex index;
    std::string problem;  // the line that says why the course could not be read
};

Course readCourse(Console& console, const std::optional<std::string>& bundledFolder) {
    Course course;
    if (!bundledFolder) {
        course.problem = problemLine("the course", "drive d: names no folder");
        return course;
    }
    course.folder = *bundledFolder + std::string(courseFolderName);
    const std::string indexPath = course.folder + std::string(courseIndexName);
    std::string text;
    std::string problem = readWholeFile(console, indexPath, text);
    if (problem.empty()) {
        course.index = parseCourseIndex(text);
        problem = course.index.error;
    }
    if (!problem.empty()) course.problem = problemLine(indexPath, problem);
    return course;
}

std::string lessonPath(const Course& course, const CourseLesson& lesson) {
    return course.folder + "/" + lesson.fileName;
}

// text with blanks after it, or before it, to width.
std::string leftAligned(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return std::string(width - std::min(width, text.size()), ' ') + text;
}

// The listing of --list: each lesson's number, name, the lines it drills and
// the keys it adds ("(none)" for a lesson that only practises), in columns. A lesson file that cannot be drilled says
// so on standard error, and the listing then ends with fileErrorStatus.
LaunchPlan courseListing(Console& console, const Course& course) {
    std::size_t nameWidth = 6;
    for (const CourseLesson& lesson : course.index.lessons) nameWidth = std::max(nameWidth, lesson.name.size());
    LaunchPlan plan;
    plan.standardOutput = " No  " + leftAligned("Lesson", nameWidth) + "  Lines  Keys it adds\n";
    for (const CourseLesson& lesson : course.index.lessons) {
        LessonFileSurvey survey = surveyLessonFile(console, lessonPath(course, lesson));
        if (!survey.problem.empty()) {
            plan.standardError += problemLine(lessonPath(course, lesson), survey.problem);
            plan.exitStatus = fileErrorStatus;
        }
        plan.standardOutput += rightAligned(std::to_string(lesson.number), 3) + "  " +
            leftAligned(lesson.name, nameWidth) + "  " + rightAligned(std::to_string(survey.lines), 5) + "  " +
            (lesson.addedCharacters.empty() ? "(none)" : lesson.addedCharacters) + "\n";
    }
    plan.standardOutput += "\nDrill one with 'keylark --lesson=N', N its number or the start of its name.\n";
    return plan;
}

// The drill of the lesson chosen with --lesson; a choice that names no
// lesson, or several, is a usage error.
LaunchPlan courseLessonDrill(const CommandLine& line, Console& console, const Course& course) {
    std::string why;
    const CourseLesson* lesson = findCourseLesson(course.index, *line.courseLesson, why);
    if (!lesson)
        return printing(problemLine("--lesson=" + *line.courseLesson, why) + "See the lessons with 'keylark --list'.\n",
                        usageErrorStatus);
    return drillOf(line, console, lessonPath(course, *lesson), {LessonKind::Course, lesson->number, lesson->name});
}

}  // namespace

LaunchPlan planLaunch(const CommandLine& line, Platform& files, const std::optional<std::string>& bundledFolder) {
    if (!line.ok()) return printing(usageErrorText(line.error), usageErrorStatus);
    if (line.action == CommandAction::Help) return printing(usageText());
    if (line.action == CommandAction::Version) return printing(versionText());
    // Only the file members of the platform are used: the console never
    // starts, and nothing is drawn.
    Console console(files);
    bool usesCourse = line.action == CommandAction::List || line.courseLesson;
    // The weak-key lesson comes as a file of its own, but the history names
    // it for what it drills.
    const LessonIdentity identity = line.weakKeys ? LessonIdentity{LessonKind::Weak, std::nullopt, "weak keys"}
                                                  : lessonIdentity(line.lessonFile);
    if (!usesCourse) return drillOf(line, console, line.lessonFile, identity);
    Course course = readCourse(console, bundledFolder);
    if (!course.problem.empty()) return printing(course.problem, fileErrorStatus);
    if (line.action == CommandAction::List) return courseListing(console, course);
    return courseLessonDrill(line, console, course);
}

}  // namespace keylark
