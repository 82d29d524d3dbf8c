/*
 * Finds the settings file under the user's configuration folder, reads it whole into memory and
 * hands the text to parseSettingsFile. Failures on the way come back in the returned SettingsFile,
 * so a caller tells the cases apart by its state.
 */
#include "platform/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/user_folders.hpp"

namespace keylark {
namespace {

// An open file, closed at the end.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        // Runs after the return value is built, so close cannot change the errno that a failing
        // return reports.
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> settingsPath() {
    std::optional<std::string> folder = configFolder();
    if (!folder) return std::nullopt;
    return *folder + "/keylark/keylark.conf";
}

SettingsFile readSettingsFile(const std::string& path) {
    // O_NOCTTY keeps a terminal device at this path from becoming the controlling terminal.
    OpenFile file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        // A missing parent folder gives ENOENT too; a refused permission does not, and is
        // reported.
        if (errno == ENOENT) {
            SettingsFile missing;
            missing.path = path;
            missing.state = SettingsFileState::Missing;
            return missing;
        }
        return unreadableSettingsFile(path, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) return unreadableSettingsFile(path, std::strerror(errno));
    // Asked of the open descriptor, so the file checked is the one read. A directory opens
    // read-only without error and is turned away here.
    if (!S_ISREG(status.st_mode)) return unreadableSettingsFile(path, "not a regular file");
    // Exactly 65536 bytes still pass; 65537 do not.
    if (static_cast<std::size_t>(status.st_size) > largestSettingsFile)
        return unreadableSettingsFile(path, "larger than " + std::to_string(largestSettingsFile / 1024) + " KiB");
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadableSettingsFile(path, std::strerror(errno));
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked again because the file can grow after fstat; text exceeds the limit by at most
        // one buffer, 4096 bytes.
        if (text.size() > largestSettingsFile)
            return unreadableSettingsFile(path, "larger than " + std::to_string(largestSettingsFile / 1024) + " KiB");
    }
    return parseSettingsFile(path, text);
}

SettingsFile readSettingsFile() {
    std::optional<std::string> path = settingsPath();
    if (!path) {
        SettingsFile none;
        none.state = SettingsFileState::NoPlace;
        return none;
    }
    return readSettingsFile(*path);
}

}  // namespace keylark
