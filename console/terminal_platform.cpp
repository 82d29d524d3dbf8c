// Placeholder: not built yet.
#include "console/terminal_platform.hpp"

#include <cstdio>

namespace keylark {

int runOnTerminal() {
    std::fputs("keylark: the terminal platform is not built yet\n", stderr);
    return 1;
}

}  // namespace keylark
