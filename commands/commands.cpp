#include "commands/commands.hpp"

#include <algorithm>

#include "commands/course_path.hpp"
#include "commands/layout_choice.hpp"
#include "commands/launch.hpp"
#include "commands/own_text.hpp"
#include "commands/progress_command.hpp"
#include "commands/review_command.hpp"
#include "commands/settings_read.hpp"
#include "console/problem_line.hpp"
#include "progress/report_text.hpp"
#include "progress/settings_file.hpp"

namespace keylark {

namespace {

// The weak-key lesson comes as a file of its own, but the history names it
// for what it drills.
const LessonIdentity weakLessonIdentity{LessonKind::Weak, std::nullopt, "weak keys"};

// Where the settings stand for this command line: the file read, and what
// is in effect with the command line over it.
struct CommandSettings {
    SettingsFile file;
    SettingsInEffect effect;
    // The layout as messages name where it came from: "--layout=us(dvorak)",
    // or "PATH:LINE: layout us(dvorak)".
    std::string layoutWhere;
    bool layoutFromCommandLine = false;
};

// The choices the command line makes over the settings file.
SettingChoices commandLineChoices(const CommandLine& line) {
    SettingChoices choices;
    if (line.layout && *line.layout != allLayouts) choices.layout = line.layout;
    if (line.noBeep) choices.beep = false;
    choices.pass = line.passRule;
    choices.color = line.color;
    return choices;
}

CommandSettings commandSettings(const CommandLine& line, World& world) {
    CommandSettings settings;
    settings.file = readSettingsFile(world.files, world.settingsPath);
    settings.effect = settingsInEffect(settings.file, commandLineChoices(line));
    const std::string& layout = settings.effect.settings.layout;
    const std::string& source = settings.effect.sources[static_cast<std::size_t>(SettingName::Layout)];
    settings.layoutFromCommandLine = line.layout.has_value();
    settings.layoutWhere = settings.layoutFromCommandLine ? "--layout=" + layout : source + ": layout " + layout;
    return settings;
}

// The messages of the settings file, one line each.
std::string settingsMessages(const SettingsFile& file) {
    std::string text;
    for (const std::string& message : file.messages) text += message;
    return text;
}

// The report's style with the color setting over what the terminal calls for.
ReportStyle styleWithColor(const OutputSurroundings& output, ColorChoice color) {
    ReportStyle style = reportStyleFor(output);
    if (color == ColorChoice::Always) style.color = true;
    if (color == ColorChoice::Never) style.color = false;
    return style;
}

// The learning path of a command line in a world on a layout: the pass
// rule in effect, the layout's course and the history's runs of it.
LearningPath learningPath(const Settings& settings, const ChosenLayout& layout, World& world) {
    LearningPath path;
    path.rule = settings.pass;
    path.layout = layout.name;
    path.courseFolder = layout.courseFolder;
    if (world.history.noPlace.empty()) path.readRuns = world.history.readCourseRuns;
    path.utf8 = reportStyleFor(world.output).utf8;
    return path;
}

// The drill of a lesson made for this run: of the weakest keys, or of the
// keys named with --keys, in words of the keys practised on the layout.
Answer madeLessonDrill(const CommandLine& line, World& world, const LearningPath& path) {
    const std::string courseKeys = courseKeysTaught(world.files, world.bundledFolder, path);
    const LessonWords words = lessonWords(world);
    WeakLessonPlan plan = line.namedKeys
        ? planNamedKeysLesson(world, *line.namedKeys, words, courseKeys, line.seed, path.layout)
        : planWeakLesson(world, words, courseKeys, line.seed, path.layout);
    if (plan.lesson.path().empty()) {
        Answer answer;
        answer.standardOutput = std::move(plan.standardOutput);
        answer.standardError = std::move(plan.standardError);
        answer.exitStatus = plan.exitStatus;
        return answer;
    }
    const LessonIdentity identity = line.namedKeys
        ? LessonIdentity{LessonKind::Weak, std::nullopt, "keys " + *line.namedKeys}
        : weakLessonIdentity;
    Answer answer = planLaunch(line, world.files, world.bundledFolder, MadeLesson{plan.lesson.path(), identity});
    if (answer.drill) {
        answer.drill->madeLesson = std::move(plan.lesson);
        answer.drill->drilledKeys = std::move(plan.keys);
    }
    return answer;
}

// The listing of --layouts: each layout's name and description, the names
// in a column, the descriptions cut to the width.
Answer layoutsListing(World& world) {
    const LayoutListing listing = world.layouts.list ? world.layouts.list() : LayoutListing{{}, "no keyboard layouts"};
    if (!listing.error.empty()) return printing(problemLine("--layouts", listing.error), fileErrorStatus);
    const ReportStyle style = reportStyleFor(world.output);
    std::size_t nameWidth = 0;
    for (const auto& [name, description] : listing.layouts) nameWidth = std::max(nameWidth, name.size());
    nameWidth = std::min<std::size_t>(nameWidth, 32);
    const int descriptionWidth = std::max(20, style.width - 2 - static_cast<int>(nameWidth) - 2);
    std::string text;
    for (const auto& [name, description] : listing.layouts) {
        std::string entry = "  " + printableName(name, style);
        entry.resize(std::max(entry.size() + 2, nameWidth + 4), ' ');
        text += entry + fitText(description, descriptionWidth, style) + "\n";
    }
    text += "\n" + std::to_string(listing.layouts.size()) +
        " layouts and variants. Practise one with --layout=NAME, such as\n"
        "keylark --layout='us(dvorak)' --next\n";
    return printing(std::move(text));
}

// What the command line asks for, once the settings are read.
Answer settledCommand(const CommandLine& given, World& world, const CommandSettings& settings) {
    const Settings& effect = settings.effect.settings;
    if (given.action == CommandAction::Settings)
        return printing(settingsText(settings.effect, settings.file, reportStyleFor(world.output)));
    if (given.action == CommandAction::Layouts) return layoutsListing(world);
    if (given.action == CommandAction::Review)
        return printReview(world, styleWithColor(world.output, effect.color), given.reviewRun,
                           given.statsFormat == ExportFormat::Json);
    // The settings file's beep and pass count as if given on the command line.
    CommandLine line = given;
    line.noBeep = !effect.beep;
    line.passRule = effect.pass;

    const bool everyLayout = line.layout == allLayouts;
    const bool usesCourse = line.action == CommandAction::List || line.courseLesson || line.nextLesson;
    LayoutUse use = LayoutUse::Name;
    if (line.action == CommandAction::Stats && !everyLayout)
        use = line.statsFormat ? LayoutUse::Name : LayoutUse::Course;
    else if (usesCourse)
        use = LayoutUse::Course;
    else if (settings.layoutFromCommandLine)
        use = LayoutUse::Keyboard;
    const ChosenLayout layout = chooseLayout(world, effect.layout, settings.layoutWhere, use);
    if (!layout.ok()) return printing(layout.problem, layout.exitStatus);
    const std::string notes = settings.layoutFromCommandLine ? layout.notes : "";
    const LearningPath path = learningPath(effect, layout, world);

    Answer answer;
    if (line.action == CommandAction::Stats) {
        const ReportStyle style = styleWithColor(world.output, effect.color);
        const LayoutFilter filter = everyLayout ? LayoutFilter{} : LayoutFilter{layout.name};
        if (line.statsFormat || everyLayout) {
            answer = printStats(world, style, line.statsFormat, nullptr, std::nullopt, filter);
        } else {
            const CoursePath course = readCoursePath(world.files, world.bundledFolder, path);
            answer = printStats(world, style, std::nullopt, &course, layout.keyboard, filter);
        }
    } else {
        answer = line.weakKeys || line.namedKeys
            ? madeLessonDrill(line, world, path)
            : planLaunch(line, world.files, world.bundledFolder, std::nullopt, path);
        answer = withOwnText(std::move(answer), world);
    }
    answer.standardError = notes + answer.standardError;
    if (answer.drill) answer.drill->layout = layout.name;
    return answer;
}

}  // namespace

Answer runCommand(const CommandLine& line, World& world) {
    // A usage error, --help and --version answer before any setting counts.
    if (!line.ok() || line.action == CommandAction::Help || line.action == CommandAction::Version)
        return planLaunch(line, world.files, world.bundledFolder);
    const CommandSettings settings = commandSettings(line, world);
    Answer answer = settledCommand(line, world, settings);
    answer.standardError = settingsMessages(settings.file) + answer.standardError;
    if (answer.drill && answer.drill->lesson.kind == LessonKind::File) {
        const std::string absolute = world.host.absolutePath(answer.drill->lesson.name);
        if (!absolute.empty()) answer.drill->lesson.name = absolute;
    }
    return answer;
}

Answer recordDrillRun(const DrillRun& drill, std::optional<RunToStore> record, TerminalEnding ending,
                      HistoryAccess& history) {
    if (!drill.recordsRun || !record || ending == TerminalEnding::Failed) return {};
    if (ending == TerminalEnding::LostTerminal) record->ending = RunEnding::LostTerminal;
    if (ending == TerminalEnding::Signal) record->ending = RunEnding::Signal;
    if (drill.lessonHash) record->lessonHash = *drill.lessonHash;
    record->layout = drill.layout;
    const std::string problem = history.noPlace.empty() ? history.recordRun(*record) : history.noPlace;
    Answer answer;
    if (!problem.empty()) answer.standardError = problemLine("this run was not recorded: " + problem);
    // Only the farewell screen leaves a final panel to write under.
    if (record->ending == RunEnding::Farewell)
        answer.linesAfterFinalScreen = linesAfterRun(drill, record, ending, problem);
    return answer;
}

}  // namespace keylark
