#include "commands/launch.hpp"

#include <algorithm>

#include "commands/course.hpp"
#include "commands/file_text.hpp"
#include "console/problem_line.hpp"
#include "drill/lesson_file.hpp"

namespace keylark {

namespace {

// The course lies in course/ beside the bundled lesson; its index there
// names the lessons in teaching order.
constexpr std::string_view courseFolderName = "/course";
constexpr std::string_view courseIndexName = "/index.tsv";

// The drill, of a file once it is seen to hold a line to drill, or of the
// drive search.
Answer drillOf(const CommandLine& line, Console& console, const std::optional<std::string>& path,
               const LessonIdentity& lesson) {
    if (path) {
        LessonFileSurvey survey = surveyLessonFile(console, *path, 1);
        if (!survey.problem.empty()) return printing(problemLine(*path, survey.problem), fileErrorStatus);
    }
    DrillRun drill;
    drill.settings.errorBeepOff = drill.settings.errorBeepOff || line.noBeep;
    drill.lessonPath = path;
    drill.lesson = lesson;
    drill.recordsRun = !line.noRecord;
    Answer answer;
    answer.drill = std::move(drill);
    return answer;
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
Answer courseListing(Console& console, const Course& course) {
    std::size_t nameWidth = 6;
    for (const CourseLesson& lesson : course.index.lessons) nameWidth = std::max(nameWidth, lesson.name.size());
    Answer plan;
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
Answer courseLessonDrill(const CommandLine& line, Console& console, const Course& course) {
    std::string why;
    const CourseLesson* lesson = findCourseLesson(course.index, *line.courseLesson, why);
    if (!lesson)
        return printing(problemLine("--lesson=" + *line.courseLesson, why) + "See the lessons with 'keylark --list'.\n",
                        usageErrorStatus);
    return drillOf(line, console, lessonPath(course, *lesson), {LessonKind::Course, lesson->number, lesson->name});
}

}  // namespace

Answer planLaunch(const CommandLine& line, Devices& files, const std::optional<std::string>& bundledFolder,
                  const std::optional<MadeLesson>& made) {
    if (!line.ok()) return printing(usageErrorText(line.error), usageErrorStatus);
    if (line.action == CommandAction::Help) return printing(usageText());
    if (line.action == CommandAction::Version) return printing(versionText());
    // Only the file members of the devices are used: the console never
    // starts, and nothing is drawn.
    Console console(files);
    bool usesCourse = line.action == CommandAction::List || line.courseLesson;
    if (made) return drillOf(line, console, made->path, made->identity);
    if (!usesCourse) return drillOf(line, console, line.lessonFile, lessonIdentity(line.lessonFile));
    Course course = readCourse(console, bundledFolder);
    if (!course.problem.empty()) return printing(course.problem, fileErrorStatus);
    if (line.action == CommandAction::List) return courseListing(console, course);
    return courseLessonDrill(line, console, course);
}

}  // namespace keylark
