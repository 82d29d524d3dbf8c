/*
 * Checks writeAll on real pipes: a mebibyte must arrive whole and in order through a non-blocking
 * end, and a pipe without a reader must give false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/signals.hpp"

namespace keylark {
namespace {

TEST(WriteAll, DeliversEveryByteThroughAFullPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A full pipe now makes write fail at once instead of waiting, so writeAll has to try again.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
    std::string received;
    std::thread reader([&] {
        char buffer[1000];  // small reads keep the pipe full
        ssize_t count;
        while ((count = read(ends[0], buffer, sizeof buffer)) > 0) received.append(buffer, count);
    });
    EXPECT_TRUE(writeAll(ends[1], sent));
    // The reader's loop ends only when the write end is closed, so this must come before join.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_TRUE(received == sent);
}

TEST(WriteAll, FailsWhenNoOneReads) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // By default SIGPIPE would end the test program before writeAll could return false.
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(writeAll(ends[1], "lost"));
    std::signal(SIGPIPE, previous);
    close(ends[1]);
}

}  // namespace
}  // namespace keylark
