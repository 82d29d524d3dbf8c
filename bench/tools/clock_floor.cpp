// clock_floor: the floor of pty_bench's idle figures. It does the least a
// program must do to keep a clock of seconds on its terminal: at each whole
// second of the wall clock it wakes once, reads its terminal once (without
// waiting, as keylark takes its keys) and writes 9 bytes to it, a cursor move
// and the one digit that changed, as keylark's panel clock does. Its
// processor time while it waits is what such a clock costs on this machine;
// pty_bench states keylark's idle processor time as a ratio to it.
// It says "ready" first; Ctrl-D (byte 4), a hang-up or a read error ends it,
// with the terminal settings restored.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "raw_terminal.hpp"

namespace {

using keylark::bench::writeAll;

constexpr char endByte = 4;  // Ctrl-D
constexpr long nanosPerSecond = 1'000'000'000;

// The time left until the next whole second of the wall clock.
timespec untilNextSecond() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_nsec == 0) return timespec{1, 0};
    return timespec{0, nanosPerSecond - now.tv_nsec};
}

// Whether bytes read from the terminal hold Ctrl-D; false when none came.
bool holdsEnd(const char* bytes, ssize_t count) {
    return count > 0 && std::memchr(bytes, endByte, static_cast<size_t>(count)) != nullptr;
}

// Writes the seconds digit of the wall clock at row 22, column 44, every
// second, until Ctrl-D, a hang-up or an error.
void keepClock() {
    char buffer[256];
    for (;;) {
        timespec wait = untilNextSecond();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&input, 1, &wait, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
        ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno != EINTR && errno != EAGAIN) return;
        // Readable but empty: the terminal is gone.
        if (holdsEnd(buffer, count) || (ready > 0 && count == 0)) return;
        if (ready > 0) continue;  // a key, not the clock
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        char change[] = "\x1b[22;44H0";
        change[sizeof change - 2] = static_cast<char>('0' + now.tv_sec % 10);
        if (!writeAll(change, sizeof change - 1)) return;
    }
}

}  // namespace

int main() {
    termios saved{};
    if (!keylark::bench::enterRawMode("clock_floor", saved)) return 1;
    static const char ready[] = "ready\r\n";
    if (writeAll(ready, sizeof ready - 1)) keepClock();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
