#include "commands/launch.hpp"

#include <algorithm>

#include "commands/course.hpp"
#include "commands/course_path.hpp"
#include "commands/file_text.hpp"
#include "console/problem_line.hpp"
#include "drill/lesson_file.hpp"
#include "progress/report_text.hpp"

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
        if (!survey.problem.empty()) return printing(problemLine(quotedName(*path), survey.problem), fileErrorStatus);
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

// The course of the path's layout: its own folder, or the bundled course.
Course readCourse(Console& console, const std::optional<std::string>& bundledFolder, const LearningPath& path) {
    Course course;
    if (path.courseFolder) {
        course.folder = *path.courseFolder;
    } else if (!bundledFolder) {
        course.problem = problemLine("the course", "drive d: names no folder");
        return course;
    } else {
        course.folder = *bundledFolder + std::string(courseFolderName);
    }
    const std::string indexPath = course.folder + std::string(courseIndexName);
    std::string text;
    std::string problem = readWholeFile(console, indexPath, text);
    if (problem.empty()) {
        course.index = parseCourseIndex(text);
        problem = course.index.error;
    }
    if (!problem.empty()) course.problem = problemLine(quotedName(indexPath), problem);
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

// Each lesson of the course with the lines it drills, and the lines for
// standard error of those that cannot be drilled.
std::vector<PathLesson> surveyCourse(Console& console, const Course& course, std::string& problems) {
    std::vector<PathLesson> lessons;
    for (const CourseLesson& lesson : course.index.lessons) {
        LessonFileSurvey survey = surveyLessonFile(console, lessonPath(course, lesson));
        if (!survey.problem.empty()) problems += problemLine(quotedName(lessonPath(course, lesson)), survey.problem);
        lessons.push_back({lesson.number, lesson.name, static_cast<std::int64_t>(survey.lines)});
    }
    return lessons;
}

// The progress through the lessons the history shows.
void readProgress(CoursePath& coursePath, const LearningPath& path) {
    coursePath.progress = courseProgress(coursePath.lessons, std::span<const LessonRun>{}, path.rule);
    if (!path.readRuns) return;
    const CourseRunsRead read = path.readRuns(path.layout);
    coursePath.history = read.status;
    if (read.status == HistoryStatus::Damaged) coursePath.historyProblem = problemLine(read.error);
    if (read.status == HistoryStatus::Read)
        coursePath.progress = courseProgressFrom(coursePath.lessons, read.groups, path.rule);
}

// A lesson's best figure as --list shows it, or "-" for none.
std::string figureText(const LessonMark& mark, float value, std::string_view unit) {
    return mark.measured ? decimalText(value, 2, 6) + std::string(unit) : "-";
}

// The listing of --list: each lesson's number, name, the lines it drills and
// the keys it adds ("review" for a lesson that only practises what came
// before), in columns. With runs in the history, also a mark for each lesson
// passed (a check mark on a UTF-8 terminal, else '*'), its best accuracy and
// speed, "next" beside the course position, and how many are passed with
// what to drill next (--weak once all are). A lesson file that cannot
// be drilled says so on standard error, and the listing then ends with
// fileErrorStatus; a history that cannot be read says so too, and the
// lessons go unmarked.
Answer courseListing(const Course& course, const CoursePath& coursePath, const LearningPath& path) {
    const bool marked = coursePath.history == HistoryStatus::Read;
    std::size_t nameWidth = 6;
    std::size_t keysWidth = 12;
    for (const CourseLesson& lesson : course.index.lessons) {
        nameWidth = std::max(nameWidth, lesson.name.size());
        keysWidth = std::max(keysWidth, lesson.addedCharacters.size());
    }
    Answer plan;
    plan.standardError = coursePath.courseProblem + coursePath.historyProblem;
    if (!coursePath.courseProblem.empty()) plan.exitStatus = fileErrorStatus;
    const std::string markSpace = marked ? "  " : "";
    plan.standardOutput = " No  " + markSpace + leftAligned("Lesson", nameWidth) + "  Lines  " +
        (marked ? leftAligned("Keys it adds", keysWidth) + "  Accuracy      Speed" : "Keys it adds") + "\n";
    for (std::size_t i = 0; i < course.index.lessons.size(); ++i) {
        const CourseLesson& lesson = course.index.lessons[i];
        const LessonMark& mark = coursePath.progress.marks[i];
        const std::string keys = lesson.addedCharacters.empty() ? "review" : lesson.addedCharacters;
        std::string line = rightAligned(std::to_string(lesson.number), 3) + "  ";
        if (marked) line += mark.passed ? (path.utf8 ? "\u2713 " : "* ") : "  ";
        line += leftAligned(lesson.name, nameWidth) + "  " + rightAligned(std::to_string(mark.lineCount), 5) + "  ";
        if (marked) {
            line += leftAligned(keys, keysWidth) + "  " + rightAligned(figureText(mark, mark.bestAccuracy, " %"), 8) +
                "  " + rightAligned(figureText(mark, mark.bestWordsPerMinute, " wpm"), 9);
            if (coursePath.progress.next == i) line += "  next";
        } else {
            line += keys;
        }
        plan.standardOutput += line + "\n";
    }
    if (marked)
        plan.standardOutput += "\n" + std::to_string(coursePath.progress.passedCount) + " of " +
            std::to_string(coursePath.progress.marks.size()) + " passed. " +
            (coursePath.progress.next ? "Go on with 'keylark --next'.\n"
                                      : "Drill your weakest keys with 'keylark --weak'.\n");
    plan.standardOutput += "\nDrill one with 'keylark --lesson=N', N its number or the start of its name.\n";
    return plan;
}

// The drill of a lesson of the course, with the progress before it for the
// lines after the final screen.
Answer courseDrill(const CommandLine& line, Console& console, const Course& course, const CourseLesson& lesson,
                   const CoursePath& coursePath, const LearningPath& path) {
    Answer answer = drillOf(line, console, lessonPath(course, lesson),
                            {LessonKind::Course, lesson.number, lesson.name});
    if (answer.drill) {
        answer.drill->courseProgress = coursePath.progress;
        answer.drill->passRule = path.rule;
    }
    return answer;
}

// The drill of the lesson chosen with --lesson; a choice that names no
// lesson, or several, is a usage error.
Answer courseLessonDrill(const CommandLine& line, Console& console, const Course& course, const CoursePath& coursePath,
                         const LearningPath& path) {
    std::string why;
    const CourseLesson* lesson = findCourseLesson(course.index, *line.courseLesson, why);
    if (!lesson)
        return printing(
            problemLine("--lesson=" + quotedName(*line.courseLesson), why) + "See the lessons with 'keylark --list'.\n",
            usageErrorStatus);
    return courseDrill(line, console, course, *lesson, coursePath, path);
}

// The drill of the lesson at the course position. A history that cannot be
// read cannot tell where the learner stands: that is said, and nothing runs.
Answer nextLessonDrill(const CommandLine& line, Console& console, const Course& course, const CoursePath& coursePath,
                       const LearningPath& path) {
    if (!coursePath.historyProblem.empty()) return printing(coursePath.historyProblem, fileErrorStatus);
    const std::optional<std::size_t> next = coursePath.progress.next;
    if (!next)
        return printing("All " + std::to_string(course.index.lessons.size()) +
                        " lessons of the course are passed. Drill your weakest keys with 'keylark --weak'.\n");
    return courseDrill(line, console, course, course.index.lessons[*next], coursePath, path);
}

CoursePath coursePathOf(Console& console, const Course& course, const LearningPath& path) {
    CoursePath coursePath;
    coursePath.lessons = surveyCourse(console, course, coursePath.courseProblem);
    readProgress(coursePath, path);
    return coursePath;
}

}  // namespace

std::string courseKeysTaught(Devices& files, const std::optional<std::string>& bundledFolder,
                             const LearningPath& path) {
    Console console(files);
    Course course = readCourse(console, bundledFolder, path);
    if (!course.problem.empty() || course.index.lessons.empty()) return {};
    const CoursePath coursePath = coursePathOf(console, course, path);
    return taughtCharacters(course.index, coursePath.progress.next.value_or(course.index.lessons.size()));
}

Answer planLaunch(const CommandLine& line, Devices& files, const std::optional<std::string>& bundledFolder,
                  const std::optional<MadeLesson>& made, const LearningPath& path) {
    if (!line.ok()) return printing(usageErrorText(line.error), usageErrorStatus);
    if (line.action == CommandAction::Help) return printing(usageText());
    if (line.action == CommandAction::Version) return printing(versionText());
    // Only the file members of the devices are used: the console never
    // starts, and nothing is drawn.
    Console console(files);
    bool usesCourse = line.action == CommandAction::List || line.courseLesson || line.nextLesson;
    if (made) return drillOf(line, console, made->path, made->identity);
    if (!usesCourse) return drillOf(line, console, line.lessonFile, lessonIdentity(line.lessonFile));
    Course course = readCourse(console, bundledFolder, path);
    if (!course.problem.empty()) return printing(course.problem, fileErrorStatus);
    const CoursePath coursePath = coursePathOf(console, course, path);
    if (line.action == CommandAction::List) return courseListing(course, coursePath, path);
    if (line.nextLesson) return nextLessonDrill(line, console, course, coursePath, path);
    return courseLessonDrill(line, console, course, coursePath, path);
}

CoursePath readCoursePath(Devices& files, const std::optional<std::string>& bundledFolder, const LearningPath& path) {
    Console console(files);
    Course course = readCourse(console, bundledFolder, path);
    if (!course.problem.empty()) {
        CoursePath coursePath;
        coursePath.courseProblem = course.problem;
        return coursePath;
    }
    return coursePathOf(console, course, path);
}

}  // namespace keylark
