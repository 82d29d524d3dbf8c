// raw_echo: the floor of pty_bench's keystroke figures. It puts its terminal
// in raw mode, says "ready", and then writes every byte it reads straight
// back, waiting the way keylark waits (poll on standard input, then a read
// that never blocks). Whatever time pty_bench measures from a key to the
// first byte of this echo is the cost of the pseudo-terminal, the scheduler
// and pty_bench itself; keylark's own answer can only be slower than that.
// Ctrl-D (byte 4), a hang-up or a read error ends it, with the terminal
// settings restored.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "raw_terminal.hpp"

namespace {

using keylark::bench::writeAll;

constexpr char endByte = 4;  // Ctrl-D

// Echoes input until Ctrl-D, a hang-up or an error.
void echoKeys() {
    char buffer[256];
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) return;  // hang-up or error
        const void* end = std::memchr(buffer, endByte, static_cast<size_t>(count));
        size_t echoed = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer) : static_cast<size_t>(count);
        if (!writeAll(buffer, echoed) || end) return;
    }
}

}  // namespace

int main() {
    termios saved{};
    if (!keylark::bench::enterRawMode("raw_echo", saved)) return 1;
    static const char ready[] = "ready\r\n";
    if (writeAll(ready, sizeof ready - 1)) echoKeys();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
