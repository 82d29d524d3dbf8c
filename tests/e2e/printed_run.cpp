/*
 * Starts a program with posix_spawn, waits for its end and returns its exit status and what it
 * printed. Spawn actions redirect the three standard files, and the environment is built as one
 * list: the caller's entries, defaults for two folders, then those of this process that the caller
 * does not replace. The outputs go to files rather than pipes, so the wait can come before the
 * reading without the child blocking on a full pipe.
 */
#include "e2e/printed_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes/temp_folder.hpp"

namespace keylark::e2e {

PrintedRun runWithoutTerminal(const std::string& binaryPath, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) {
    fakes::TempFolder outputs("keylark-printed");
    const std::string out = (outputs.path / "out").string();
    const std::string err = (outputs.path / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Redirected standard files alone would leave the terminal reachable as /dev/tty; a new
    // session has none.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> argv{const_cast<char*>(binaryPath.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // This process's environment with the entries given in place of those of
    // the same name.
    // The settings and the cache of keylark are never the user's: a place
    // where nothing is, unless the test gives its own.
    std::vector<std::string> entries(environment);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        bool given = false;
        // The "=" is part of the match, so that a longer name such as XDG_CACHE_HOME_OLD does not
        // count as XDG_CACHE_HOME.
        for (const std::string& entry : environment) given = given || entry.starts_with(std::string(name) + "=");
        if (!given) entries.push_back(std::string(name) + "=/nonexistent/keylark-test");
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& given : environment) replaced = replaced || given.starts_with(std::string(name) + "=");
        if (!replaced) entries.emplace_back(text);
    }
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    // envp points into entries, which must not grow from here on.
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    PrintedRun run;
    pid_t child = -1;
    if (posix_spawn(&child, binaryPath.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal, like a spawn that fails, leaves the status at -1.
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    run.standardOutput = fakes::fileBytes(out);
    run.standardError = fakes::fileBytes(err);
    return run;
}

}  // namespace keylark::e2e
