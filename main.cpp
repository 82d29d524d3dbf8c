// keylark: a touch-typing drill for the text terminal. The real platform runs
// the drill; everything else lives in the libraries.
#include "drill/driver.hpp"
#include "platform/terminal_platform.hpp"

int main() {
    return keylark::runOnTerminal([](keylark::Platform& platform) { return keylark::runKeylark(platform); });
}
