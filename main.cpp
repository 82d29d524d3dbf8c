// keylark: a touch-typing drill for the text terminal. The command line is
// read and checked before the terminal is touched; then the real platform
// runs the drill. Everything else lives in the libraries.
#include <cstdio>

#include "drill/launch.hpp"
#include "platform/file_platform.hpp"
#include "platform/terminal_platform.hpp"

int main(int argc, char** argv) {
    using namespace keylark;
    Platform files;
    installFilePlatform(files);
    LaunchPlan plan = planLaunch(parseCommandLine(argc, argv), files, driveFolder('d'));
    std::fputs(plan.standardOutput.c_str(), stdout);
    std::fputs(plan.standardError.c_str(), stderr);
    if (!plan.runsDrill) return plan.exitStatus;
    return runOnTerminal([&plan](Platform& platform) { return runKeylark(platform, plan.settings, plan.lessonPath); });
}
