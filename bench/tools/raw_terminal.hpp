// What the small programs that pty_bench measures beside keylark share: the
// terminal in raw mode with reads that never wait, as keylark keeps it, and
// writes that always finish.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace keylark::bench {

// Writes all of the bytes to standard output, resuming after interruptions.
inline bool writeAll(const char* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(STDOUT_FILENO, bytes, count);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Puts standard input in raw mode, VMIN and VTIME 0, keeping the settings it
// had in saved; false, with a message naming the program, when it cannot.
inline bool enterRawMode(const char* program, termios& saved) {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        std::fprintf(stderr, "%s: standard input must be a terminal\n", program);
        return false;
    }
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        std::fprintf(stderr, "%s: cannot set raw mode\n", program);
        return false;
    }
    return true;
}

}  // namespace keylark::bench
