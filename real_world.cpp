/*
 * Builds the World that the commands run in, by joining the platform, history and layout functions
 * to a set of paths. realWorld finds the user's own places through realPlaces and hands them to
 * worldAt, which takes any places. The layout part is a set of callbacks that do their work when
 * called and carry their own copies of the cache settings. Failures travel as text: an empty
 * problem or error string means success.
 */
#include "real_world.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/settings_read.hpp"
#include "history/history_access.hpp"
#include "layouts/xkb_keymap.hpp"
#include "platform/course_cache.hpp"
#include "platform/disk_files.hpp"
#include "platform/terminal_session.hpp"
#include "platform/terminfo.hpp"
#include "platform/text_to_ascii.hpp"
#include "platform/user_folders.hpp"
#include "progress/layout_course.hpp"

namespace keylark {

namespace {

// True only when stdio took the whole text. The bytes may still sit in its buffer, so a full disk
// or closed pipe can show up first in flushStandardOutput.
bool writeStandardOutput(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Returns the reason for a failure, or an empty string. The stream's error flag stays set after a
// failed write, so ferror reports that earlier failure even when this fflush itself succeeds.
std::string flushStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return std::strerror(errno);
    return "";
}

OutputSurroundings standardOutputSurroundings() {
    OutputSurroundings surroundings;
    surroundings.terminal = standardOutputIsTerminal();
    surroundings.terminalWidth = standardOutputWidth();
    surroundings.columns = std::getenv("COLUMNS");
    surroundings.term = std::getenv("TERM");
    surroundings.noColor = std::getenv("NO_COLOR");
    surroundings.utf8Locale = localeIsUtf8();
    // The colour lookup waits until it is called; term is captured by value because surroundings
    // is a local of this function.
    surroundings.terminalColors = [term = surroundings.term] { return terminfoColors(term); };
    return surroundings;
}

// The system's layouts through the keymap libraries, which load on the
// first call, and the course cache of $XDG_CACHE_HOME/keylark.
Layouts systemLayoutAccess(const WorldPlaces& places) {
    // Copied because the callbacks outlive this call, while realWorld passes a temporary
    // WorldPlaces that is gone once it returns.
    const std::optional<std::string> cache = places.cache;
    const std::string cacheProblem = places.cacheProblem;
    Layouts layouts;
    layouts.read = [](const std::string& name, bool unicode) {
        KeymapReading reading = readKeymap(name);
        // Must come before the return, which moves the layout out of reading.
        std::string leftOut = leftOutLine(reading, unicode);
        return LayoutReading{std::move(reading.layout), std::move(leftOut), std::move(reading.error)};
    };
    layouts.list = [] {
        const SystemLayouts system = systemLayouts();
        LayoutListing listing;
        listing.error = system.error;
        for (const SystemLayout& layout : system.layouts)
            listing.layouts.emplace_back(layoutSpelling(layout.name), layout.description);
        return listing;
    };
    layouts.keptCourse = [cache](const std::string& name) -> std::optional<std::string> {
        // Without a cache, or with a name that is no course key, the answer is "not kept" and the
        // disk is not searched. The version passed here must be the one keepCourse stores under,
        // or kept courses would not be found.
        if (!cache || !isCourseKey(name)) return std::nullopt;
        return findKeptCourse(*cache, name, layoutCourseVersion);
    };
    // Returns the kept course's folder, or an empty string with the reason in problem. Problem is
    // also assigned on success, so an older message does not linger.
    layouts.keepCourse = [cache, cacheProblem](const std::string& name, const std::vector<CourseFileText>& files,
                                               std::string& problem) -> std::string {
        if (!cache) {
            problem = cacheProblem;
            return "";
        }
        if (!isCourseKey(name)) {
            problem = "no course can be kept under the name '" + name + "'";
            return "";
        }
        std::vector<CourseFile> kept;
        kept.reserve(files.size());
        for (const CourseFileText& file : files) kept.push_back({file.name, file.bytes});
        const KeptCourse course = keepCourse(*cache, name, layoutCourseVersion, kept);
        problem = course.error;
        return course.ok() ? course.folder : "";
    };
    return layouts;
}

}  // namespace

World worldAt(const WorldPlaces& places) {
    // The initialisers go by position, so their order must follow World's; the host functions and
    // textToAscii are set by name below.
    World world{filesOnlyDevices(diskFiles()),
                {},
                historyAccess(places.history),
                standardOutputSurroundings(),
                {writeStandardOutput, flushStandardOutput},
                localToday(),
                places.bundledFolder,
                places.wordList,
                places.temporaryFolder,
                {},
                places.settings,
                systemLayoutAccess(places)};
    world.host.folderEntries = folderEntries;
    world.host.absolutePath = absolutePath;
    world.host.writeNewFile = writeNewFile;
    world.host.removeFile = removeFile;
    world.textToAscii = [](std::string_view bytes, std::string& problem) {
        AsciiConversion conversion = textToAscii(bytes);
        problem = conversion.error;
        return conversion.form;
    };
    return world;
}

WorldPlaces realPlaces() {
    WorldPlaces places;
    places.history = historyPathFrom(std::getenv("XDG_STATE_HOME"), userHome());
    places.bundledFolder = driveFolder('d');
    places.temporaryFolder = temporaryFolder();
    places.settings = settingsPathIn(configFolder());
    // Either the path or the reason is stored; keepCourse later reports that reason when there is
    // no path.
    const CacheFolder cache = courseCacheFolder();
    if (cache.ok())
        places.cache = cache.path;
    else
        places.cacheProblem = cache.error;
    return places;
}

World realWorld() { return worldAt(realPlaces()); }

}  // namespace keylark
