// Fuzzes the command line: any argument vector (the input cut at its NUL
// bytes), read as main reads it and answered by the launch over fake files
// holding a lesson and a small course. Every result is a plan, or text with
// a status: a command line that is not sound is exactly one line of what is
// wrong and the pointer to --help, no message carries a control byte (what
// the user typed comes back quoted), and a sound command line keeps the
// rules of which options go together. Reading the same arguments twice gives
// the same answer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "commands/launch.hpp"
#include "fakes/fake_devices.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace keylark;
using fuzz::check;

constexpr std::size_t mostArguments = 24;
const std::string bundledFolder = "/usr/share/keylark";
const std::string courseFolder = bundledFolder + "/course/";

void serveFiles(fakes::FakeDevices& fake) {
    fake.hostFiles["notes.txt"].content = "my own line\r\n";
    fake.hostFiles["empty.txt"].content = "\r\n";
    fake.hostFiles["locked.txt"] = {"x\r\n", "Permission denied", ""};
    fake.hostFiles[courseFolder + "index.tsv"].content =
        "01-home-row-f-j.dta\tfj\r\n02-home-row-d-k.dta\t\r\n03-top-row-r-u.dta\tru\r\n";
    fake.hostFiles[courseFolder + "01-home-row-f-j.dta"].content = "fff jjj\r\n";
    fake.hostFiles[courseFolder + "02-home-row-d-k.dta"].content = "ddd kkk\r\n";
}

bool hasControlByte(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    }
    return false;
}

// The lines of a text that ends with a line end, each without it.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    check(text.empty() || text.back() == '\n', "a message ends with its line end");
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The rules a sound command line keeps: --format only with --stats or
// --review, --seed only with --weak or --keys, at most one of FILE and
// --lesson, nothing to drill beside --list or --stats, and --weak with
// neither.
void checkSound(const CommandLine& line) {
    check(line.error.empty(), "a sound command line has no error");
    check(!line.statsFormat || line.action == CommandAction::Stats || line.action == CommandAction::Review,
          "--format goes with --stats or --review");
    check(!line.seed || line.weakKeys || line.namedKeys, "--seed goes with --weak or --keys");
    check(!(line.lessonFile && line.courseLesson), "FILE or --lesson, not both");
    const bool printsAndEnds = line.action == CommandAction::List || line.action == CommandAction::Stats;
    if (printsAndEnds)
        check(!line.lessonFile && !line.courseLesson && !line.weakKeys, "nothing to drill beside --list or --stats");
    if (line.weakKeys) check(!line.lessonFile && !line.courseLesson, "--weak drills a lesson of its own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= bytes.size() && arguments.size() < mostArguments;) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        arguments.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    if (size == 0) arguments.clear();

    const CommandLine line = parseCommandLine(arguments);
    const CommandLine again = parseCommandLine(arguments);
    check(again.error == line.error && again.action == line.action && again.lessonFile == line.lessonFile &&
              again.courseLesson == line.courseLesson,
          "the same arguments read the same");

    if (!line.ok()) {
        check(line.error.find('\n') == std::string::npos, "what is wrong is one line");
        check(!hasControlByte(line.error), "what is wrong carries no control byte");
        const std::vector<std::string> usage = linesOf(usageErrorText(line.error));
        check(usage.size() == 2 && usage[0] == "keylark: " + line.error && usage[1] == "Try 'keylark --help'.",
              "a usage error is its line and the pointer to --help");
    } else if (line.action != CommandAction::Help && line.action != CommandAction::Version) {
        // --help and --version answer at once, whatever came before them.
        checkSound(line);
    }
    // --stats and --weak are answered over the history, not by the launch.
    if (line.ok() && (line.action == CommandAction::Stats || line.weakKeys)) return 0;

    fakes::FakeDevices fake;
    serveFiles(fake);
    const Answer answer = planLaunch(line, fake.devices(), bundledFolder);
    check(!hasControlByte(answer.standardError), "no message carries a control byte");
    for (const std::string& message : linesOf(answer.standardError))
        check(message.starts_with("keylark: ") || message.starts_with("Try 'keylark --help'.") ||
                  message.starts_with("See the lessons with 'keylark --list'."),
              "every line on standard error is keylark's");
    check(fake.openFileCount() == 0, "every file opened is closed");
    if (answer.drill) {
        check(line.ok() && answer.exitStatus == 0 && answer.standardOutput.empty() && answer.standardError.empty(),
              "a plan to drill says nothing");
        return 0;
    }
    if (!line.ok()) check(answer.exitStatus == usageErrorStatus, "an unsound command line is a usage error");
    if (answer.exitStatus == usageErrorStatus)
        check(answer.standardOutput.empty() && linesOf(answer.standardError).size() == 2,
              "a usage error is two lines on standard error and nothing else");
    if (answer.exitStatus != 0) check(!answer.standardError.empty(), "a failure says why");
    return 0;
}
