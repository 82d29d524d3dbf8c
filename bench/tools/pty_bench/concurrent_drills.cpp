#include "concurrent_drills.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "fakes/temp_folder.hpp"
#include "history/history_store.hpp"
#include "history/sqlite.hpp"
#include "measure.hpp"

namespace keylark::bench {

namespace {

using Drills = std::vector<std::unique_ptr<Session>>;

// Deadlines: failure guards only, never timings. A hundred programs start
// and draw their screens at once on a machine that may be busy; a writer
// waits up to 30 s for its turn at the history.
constexpr Nanos startDeadline = 60 * nanosPerSecond;
constexpr Nanos screenDeadline = 30 * nanosPerSecond;
constexpr Nanos exitDeadline = 90 * nanosPerSecond;
// How long a sweep over the drills pauses when none of them wrote anything.
constexpr Nanos idlePause = 200 * nanosPerMicro;
// The keys of the first line typed before its Enter.
constexpr std::size_t keysTyped = 4;

// Two lines, so that Enter after the first few keys shows another.
const char* const drillLessonText =
    "The quick brown fox jumps over the lazy dog.\r\n"
    "Pack my box with five dozen liquor jugs.\r\n";

// The lesson file of one drill; its name, kept in the history with the run,
// tells the drills' runs apart.
std::string drillLessonName(int drill) {
    char name[32];
    std::snprintf(name, sizeof name, "drill-%04d.dta", drill + 1);
    return name;
}

// The lowest row of the screen with something on it: where a problem line
// of the program ends up.
std::string lastShownRow(const e2e::PtyTerminal& screen) {
    for (int row = 25; row >= 1; --row)
        if (std::string text = trimmed(screen.rowText(row)); !text.empty()) return text;
    return "nothing";
}

// Milliseconds between two readings of the monotonic clock.
double millisBetween(Nanos from, Nanos to) { return static_cast<double>(to - from) / nanosPerMilli; }

// Each drill holds two descriptors here (its terminal's two sides); the
// soft limit is raised to the hard one when that is too few. False when
// even the hard limit is too low.
bool enoughDescriptors(int count, std::vector<std::string>& problems) {
    const rlim_t needed = static_cast<rlim_t>(count) * 2 + 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return true;
    problems.push_back("open files limited to " + std::to_string(limit.rlim_cur) + ", " + std::to_string(needed) +
                       " needed");
    return false;
}

// Reads the output of every drill still running until done holds for each,
// or the deadline passes; a drill that has ended without it is given up.
// Returns how many it holds for.
int waitForAll(Drills& drills, const std::function<bool(std::size_t, Session&)>& done, Nanos deadline) {
    std::vector<char> settled(drills.size(), 0);
    int holding = 0;
    std::size_t left = drills.size();
    for (std::size_t i = 0; i < drills.size(); ++i)
        if (!drills[i]) settled[i] = 1, --left;
    while (left > 0) {
        bool anyRead = false;
        for (std::size_t i = 0; i < drills.size(); ++i) {
            if (settled[i]) continue;
            Session& drill = *drills[i];
            if (!done(i, drill)) {
                long long got = readOnce(drill, 0);
                anyRead = anyRead || got > 0;
                if (!done(i, drill)) {
                    if (got < 0) settled[i] = 1, --left;
                    continue;
                }
            }
            settled[i] = 1;
            --left;
            ++holding;
        }
        if (left == 0 || monotonicNanos() >= deadline) break;
        if (!anyRead) sleepFor(idlePause);
    }
    return holding;
}

// Sends the same bytes to every drill still running.
void sendToAll(Drills& drills, std::string_view bytes) {
    for (auto& drill : drills)
        if (drill && screen(*drill).running()) sendBytes(*drill, bytes);
}

// Counts the runs of the history by lesson: how many there are, how many of
// the drills have one and how many more than one.
void countRuns(const std::string& path, int count, ConcurrentDrills& figures) {
    HistoryOpen history = openHistory(path, HistoryMode::ReadOnly);
    if (!history.ok()) {
        figures.problems.push_back("history not read: " + (history.missing ? path + ": missing" : history.error));
        return;
    }
    std::map<std::string, long long> runsByName;
    try {
        figures.recorded = sqlite::queryInteger(*history.database, "SELECT count(*) FROM runs");
        sqlite::Statement runs = sqlite::prepare(*history.database,
                                                 "SELECT lesson_name, count(*) FROM runs GROUP BY lesson_name");
        while (sqlite::step(runs)) {
            std::string name = sqlite::columnText(runs, 0);
            runsByName[name.substr(name.rfind('/') + 1)] += sqlite::columnInteger(runs, 1);
        }
    } catch (const std::exception& error) {
        figures.problems.push_back(std::string("history not read: ") + error.what());
        figures.recorded = -1;
        return;
    }
    for (int drill = 0; drill < count; ++drill) {
        auto found = runsByName.find(drillLessonName(drill));
        if (found == runsByName.end()) continue;
        ++figures.drillsRecorded;
        if (found->second > 1) ++figures.recordedTwice;
        runsByName.erase(found);
    }
    for (const auto& [name, runs] : runsByName)
        figures.problems.push_back(std::to_string(runs) + " run(s) of a lesson no drill had: " + name);
}

// The drills that did not get as far as the others, by number.
std::string missingOnes(const std::vector<char>& reached) {
    std::string list;
    int shown = 0;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (reached[i]) continue;
        if (shown++ == 5) return list + ", ...";
        list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    return list;
}

}  // namespace

ConcurrentDrills runConcurrentDrills(const std::string& binary, int count) {
    ConcurrentDrills figures;
    figures.asked = count;
    if (count <= 0 || !enoughDescriptors(count, figures.problems)) return figures;
    std::optional<fakes::TempFolder> folder;
    try {
        folder.emplace("keylark-bench-drills");
    } catch (const std::exception& error) {
        figures.problems.push_back(std::string("no temporary folder: ") + error.what());
        return figures;
    }
    // The lessons, the history (its settings and cache beside it) and a home
    // of their own: nothing of the user's is read or written.
    const std::filesystem::path lessons = folder->path / "lessons";
    const std::filesystem::path stateHome = folder->path / "state";
    const std::filesystem::path home = folder->path / "home";
    std::error_code made;
    for (const auto& path : {lessons, stateHome, home}) std::filesystem::create_directories(path, made);
    if (made) {
        figures.problems.push_back("cannot make the drills' folders: " + made.message());
        return figures;
    }
    for (int drill = 0; drill < count; ++drill)
        std::ofstream(lessons / drillLessonName(drill), std::ios::binary) << drillLessonText;

    Drills drills(static_cast<std::size_t>(count));
    {
        e2e::PtyOptions options;
        options.workingDirectory = lessons.string();
        options.stateHome = stateHome.string();
        options.environment = {"HOME=" + home.string()};
        for (int drill = 0; drill < count; ++drill) {
            options.arguments = {drillLessonName(drill)};
            auto session = std::make_unique<Session>();
            try {
                startSession(*session, binary, options);
            } catch (const std::exception& error) {
                figures.problems.push_back("drill " + std::to_string(drill + 1) + " not started: " + error.what());
                continue;
            }
            drills[static_cast<std::size_t>(drill)] = std::move(session);
            ++figures.started;
        }
    }
    const std::size_t size = drills.size();

    // The begin prompt, Enter, the first line; a few of its keys and Enter,
    // and the next line.
    std::vector<char> reached(size, 0);
    auto note = [&](std::size_t i, bool holds) {
        reached[i] = holds ? 1 : 0;
        return holds;
    };
    int prompted = waitForAll(
        drills, [&](std::size_t i, Session& drill) { return note(i, beginPromptShown(screen(drill))); },
        monotonicNanos() + startDeadline);
    if (prompted < figures.started)
        figures.problems.push_back(std::to_string(figures.started - prompted) +
                                   " drill(s) showed no begin prompt: " + missingOnes(reached));
    std::fill(reached.begin(), reached.end(), 0);
    sendToAll(drills, "\r");
    std::vector<std::string> firstLines(size);
    figures.atFirstLine = waitForAll(
        drills,
        [&](std::size_t i, Session& drill) {
            if (!freshLineShown(screen(drill))) return false;
            firstLines[i] = lessonLineText(screen(drill));
            return note(i, true);
        },
        monotonicNanos() + screenDeadline);
    if (figures.atFirstLine < figures.started)
        figures.problems.push_back(std::to_string(figures.started - figures.atFirstLine) +
                                   " drill(s) showed no first line: " + missingOnes(reached));
    for (std::size_t i = 0; i < size; ++i)
        if (drills[i] && !firstLines[i].empty()) sendBytes(*drills[i], firstLines[i].substr(0, keysTyped) + "\r");
    std::fill(reached.begin(), reached.end(), 0);
    int moved = waitForAll(
        drills,
        [&](std::size_t i, Session& drill) {
            return note(i,
                        !firstLines[i].empty() && freshLineShown(screen(drill)) &&
                            lessonLineText(screen(drill)) != firstLines[i]);
        },
        monotonicNanos() + screenDeadline);
    if (moved < figures.atFirstLine)
        figures.problems.push_back(std::to_string(figures.atFirstLine - moved) +
                                   " drill(s) showed no second line after Enter: " + missingOnes(reached));

    // ESC: every drill on its farewell screen, waiting for the Enter that
    // ends it and records its run.
    sendToAll(drills, "\x1b");
    std::fill(reached.begin(), reached.end(), 0);
    figures.atFarewell = waitForAll(
        drills, [&](std::size_t i, Session& drill) { return note(i, farewellShown(screen(drill))); },
        monotonicNanos() + screenDeadline);
    if (figures.atFarewell < figures.started)
        figures.problems.push_back(std::to_string(figures.started - figures.atFarewell) +
                                   " drill(s) showed no farewell screen after ESC: " + missingOnes(reached));

    // The ending Enter, to all of them as close together as one loop of
    // writes goes; then every exit, timed as it is seen.
    const Nanos firstEnter = monotonicNanos();
    sendToAll(drills, "\r");
    figures.sendSpanMs = millisBetween(firstEnter, monotonicNanos());
    std::vector<Nanos> exitAt(size, -1);
    waitForAll(
        drills,
        [&](std::size_t i, Session& drill) {
            if (screen(drill).running()) return note(i, false);
            if (exitAt[i] < 0) exitAt[i] = monotonicNanos();
            return note(i, true);
        },
        monotonicNanos() + exitDeadline);
    Nanos firstExit = -1;
    Nanos lastExit = -1;
    int killed = 0;
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < size; ++i) {
        if (!drills[i]) continue;
        Session& drill = *drills[i];
        if (exitAt[i] < 0) {
            waitForExit(drill, monotonicNanos());
            ++killed;
            continue;
        }
        if (firstExit < 0 || exitAt[i] < firstExit) firstExit = exitAt[i];
        lastExit = std::max(lastExit, exitAt[i]);
        const e2e::ExitStatus& status = screen(drill).exitStatus();
        if (status.exited && status.code == 0)
            ++figures.exitedZero;
        else if (failures.size() < 3)
            failures.push_back("drill " + std::to_string(i + 1) + " ended with " + exitText(drill) + ", showing \"" +
                               lastShownRow(screen(drill)) + "\"");
    }
    if (killed > 0)
        figures.problems.push_back(std::to_string(killed) +
                                   " drill(s) did not end within 90 s of Enter and were killed");
    for (const std::string& failure : failures) figures.problems.push_back(failure);
    if (firstExit >= 0) {
        figures.firstExitMs = millisBetween(firstEnter, firstExit);
        figures.endingMs = millisBetween(firstEnter, lastExit);
    }
    drills.clear();

    countRuns(historyPathFrom(stateHome.c_str(), std::nullopt).path, count, figures);
    figures.passed = figures.recorded == count && figures.drillsRecorded == count && figures.recordedTwice == 0;
    return figures;
}

}  // namespace keylark::bench
