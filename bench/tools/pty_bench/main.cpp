// pty_bench: measures the real keylark binary the way a learner meets it, in
// an 80x25 pseudo-terminal: how fast it starts, how quiet it is while it
// waits, what one keystroke costs in bytes and time, and how much memory it
// holds. Two tiny programs started in the same way give the floors: raw_echo
// for the keystroke times, clock_floor for the processor time while waiting.
//
// This is a measurement, never a test: it prints a table with PASS/MISS
// beside each target and writes the same figures as JSON, and it exits 0
// whatever the figures are. It exits 1 only when the binary cannot be run at
// all, 2 on a bad option. The one check among the figures is the last step:
// many drills ending at once over one history must leave one run each, or
// the tool exits 3.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "concurrent_drills.hpp"
#include "fakes/temp_folder.hpp"
#include "measure.hpp"
#include "report.hpp"

namespace {

using namespace keylark::bench;

// The lesson drilled during the measurement: DOS text lines of 30-60
// characters, as keylark's own lessons are written.
const char* const lessonText =
    "The quick brown fox jumps over the lazy dog.\r\n"
    "Pack my box with five dozen liquor jugs.\r\n"
    "Sphinx of black quartz, judge my vow: 1234567890.\r\n"
    "How vexingly quick daft zebras jump!\r\n";

// The directory that holds this tool's own binary.
std::string ownDirectory() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

// The path made absolute; unchanged when it cannot be resolved.
std::string absolutePath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string absolute = resolved;
    std::free(resolved);
    return absolute;
}

// Writes the file's cached pages back to the disk and drops them from the
// page cache, so that the program is read from the disk as an installed one
// is: how a file came into the cache (written whole by cp, page by page by a
// linker) decides how large its cached pieces are, and a fault maps the
// whole piece it falls in.
void readFromDiskAgain(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Prints the usage text.
void printUsage() {
    std::puts(
        "usage: pty_bench [--runs N] [--idle-seconds S] [--keys N] [--starts N] [--quick] [--json PATH]\n"
        "                 [--binary PATH] [--echo PATH] [--clock-floor PATH] [--big-lesson MIB]\n"
        "                 [--concurrent-drills N] [--trace]\n"
        "  --runs N            runs of keylark (default 5); figures are medians over the runs\n"
        "  --idle-seconds S    seconds of each idle window (default 10)\n"
        "  --keys N            right keys and wrong keys typed in each run (default 200 each)\n"
        "  --starts N          starts of keylark and of the echo floor in turn in each run (default 10 each)\n"
        "  --quick             smoke run: 2 runs, 1 s idle, 50 keys and 5 starts of each kind\n"
        "  --json PATH         where the JSON goes (default pty_bench.json beside this tool)\n"
        "  --binary PATH       the keylark to measure (default the one built with this tool)\n"
        "  --echo PATH         the raw_echo floor program (default the one beside this tool)\n"
        "  --clock-floor PATH  the clock_floor program (default the one beside this tool)\n"
        "  --big-lesson MIB    size of the big lesson of Unix text (default 1024); 0: not measured\n"
        "  --concurrent-drills N  drills ending at once over one history (default 100); 0: not run\n"
        "  --trace             also show the bytes of a clock change and of a typical answer");
}

// Reads the command line into the options; false on a mistake.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto value = [&](double low, double high, double& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == '\0' && out >= low && out <= high;
        };
        double number = 0;
        if (flag == "--quick") {
            options.runs = 2;
            options.idleSeconds = 1;
            options.keysPerKind = 50;
            options.startsPerRun = 5;
        } else if (flag == "--runs" && value(1, 1000, number)) {
            options.runs = static_cast<int>(number);
        } else if (flag == "--idle-seconds" && value(0.1, 3600, number)) {
            options.idleSeconds = number;
        } else if (flag == "--big-lesson" && value(0, 65536, number)) {
            options.bigLessonMiB = static_cast<int>(number);
        } else if (flag == "--concurrent-drills" && value(0, 2000, number)) {
            options.concurrentDrills = static_cast<int>(number);
        } else if (flag == "--keys" && value(1, 100000, number)) {
            options.keysPerKind = static_cast<int>(number);
        } else if (flag == "--starts" && value(0, 1000, number)) {
            options.startsPerRun = static_cast<int>(number);
        } else if ((flag == "--json" || flag == "--binary" || flag == "--echo" || flag == "--clock-floor") &&
                   i + 1 < argc) {
            std::string& target = flag == "--json" ? options.jsonPath
                : flag == "--binary"               ? options.binary
                : flag == "--echo"                 ? options.echoBinary
                                                   : options.floorBinary;
            target = argv[++i];
        } else if (flag == "--trace") {
            options.trace = true;
        } else if (flag == "--help" || flag == "-h") {
            printUsage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "pty_bench: bad option %s\n", flag.c_str());
            printUsage();
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string here = ownDirectory();
    options.echoBinary = here + "/raw_echo";
    options.floorBinary = here + "/clock_floor";
    options.jsonPath = here + "/pty_bench.json";
    if (!parseOptions(argc, argv, options)) return 2;
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    if (access(options.binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "pty_bench: cannot run %s: %s\n", options.binary.c_str(), std::strerror(errno));
        return 1;
    }
    // The programs start in the lesson directory, so their paths must not
    // depend on this one's working directory.
    options.binary = absolutePath(options.binary);
    options.echoBinary = absolutePath(options.echoBinary);
    options.floorBinary = absolutePath(options.floorBinary);
    // A binary just linked lies in the page cache not yet written back: its
    // mapped pages would count as dirty memory of the process.
    readFromDiskAgain(options.binary);
    std::unique_ptr<keylark::fakes::TempFolder> lessonFolder;
    try {
        lessonFolder = std::make_unique<keylark::fakes::TempFolder>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pty_bench: cannot make a lesson folder: %s\n", error.what());
        return 1;
    }
    lessonFolder->write("keylrk.dta", lessonText);
    // The big lesson lies in a folder of its own, written once for all runs.
    std::unique_ptr<keylark::fakes::TempFolder> bigFolder;
    if (options.bigLessonMiB > 0) {
        bigFolder = std::make_unique<keylark::fakes::TempFolder>("keylark-bench");
        if (!writeBigLesson((bigFolder->path / bigLessonName).string(), options.bigLessonMiB)) {
            std::fprintf(stderr, "pty_bench: cannot write a big lesson of %d MiB\n", options.bigLessonMiB);
            bigFolder.reset();
        }
    }
    std::vector<RunFigures> runs;
    for (int run = 0; run < options.runs; ++run) {
        runs.push_back(runKeylark(options, lessonFolder->path.string()));
        // A drill that shows no prompt will not show one on the next run either.
        if (!runs.back().promptShown) break;
        if (bigFolder)
            runs.back().bigLesson = measureBigLesson(options.binary, bigFolder->path.string(), runs.back().notes);
    }
    bigFolder.reset();
    const ConcurrentDrills drills = runConcurrentDrills(options.binary, options.concurrentDrills);

    std::vector<Figure> figures = collectFigures(runs);
    printTable(options, runs, figures);
    if (options.trace && !runs.empty()) printTrace(runs.front());
    printConcurrentDrills(drills);
    if (writeJson(options.jsonPath, options, runs, figures, drills))
        std::printf("figures written to %s\n", options.jsonPath.c_str());
    else
        std::printf("could not write %s\n", options.jsonPath.c_str());
    return drills.asked > 0 && !drills.passed ? 3 : 0;
}
