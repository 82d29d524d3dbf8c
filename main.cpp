// keylark: a touch-typing drill for the text terminal.
#include "console/terminal_platform.hpp"

int main() {
    return keylark::runOnTerminal();
}
