#include "platform/course_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/disk_files.hpp"
#include "platform/user_folders.hpp"

namespace keylark {

namespace {

constexpr std::string_view cacheName = "/keylark";
constexpr std::string_view coursesName = "/courses";
constexpr std::string_view indexName = "index.tsv";

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

bool isFileNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '(' || c == ')' || c == '.';
}

bool isFileName(std::string_view name) {
    return !name.empty() && name.size() <= 100 && name.front() != '.' &&
        std::all_of(name.begin(), name.end(), isFileNameCharacter);
}

bool isFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string courseFolder(const std::string& cache, std::string_view key, int version) {
    return cache + std::string(coursesName) + "/" + std::string(key) + ".v" + std::to_string(version);
}

// Makes the folder and every missing one above it, each with mode 0700;
// folders that exist are left as they are. The reason it could not, or empty.
std::string makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return reason(folder);
        if (slash == std::string::npos) return "";
    }
}

// Writes a whole file, new, and flushes it to the disk: a course renamed
// into place after a crash must not hold empty files.
std::string writeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return reason(path);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            std::string problem = reason(path);
            ::close(fd);
            return problem;
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(fd) != 0) {
        std::string problem = reason(path);
        ::close(fd);
        return problem;
    }
    return ::close(fd) == 0 ? "" : reason(path);
}

// Removes a folder of the cache and the files in it (a course holds no
// folders).
void removeCourseFolder(const std::string& folder) {
    for (const std::string& name : folderEntries(folder)) ::unlink((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
}

KeptCourse failed(std::string error) {
    KeptCourse kept;
    kept.error = std::move(error);
    return kept;
}

}  // namespace

namespace {

// keylark's folder in the cache folder, or why there is none.
CacheFolder keylarkCache(const std::optional<std::string>& cache) {
    if (!cache)
        return {"", "no cache folder: XDG_CACHE_HOME and HOME are not set, and the password database has no home"};
    return {*cache + std::string(cacheName), ""};
}

}  // namespace

CacheFolder cacheFolderFrom(const char* cacheHome, const char* home, const std::optional<std::string>& passwordHome) {
    const std::optional<std::string> userFolder = userHome(home, [&passwordHome]() -> std::optional<std::string> {
        if (passwordHome && passwordHome->empty()) return std::nullopt;
        return passwordHome;
    });
    return keylarkCache(baseFolder(cacheHome, userFolder, ".cache"));
}

CacheFolder courseCacheFolder() { return keylarkCache(cacheFolder()); }

bool isCourseKey(std::string_view key) { return isFileName(key) && key.find('.') == std::string_view::npos; }

std::optional<std::string> findKeptCourse(const std::string& cache, std::string_view key, int version) {
    if (!isCourseKey(key)) return std::nullopt;
    const std::string folder = courseFolder(cache, key, version);
    if (!isFile(folder + "/" + std::string(indexName))) return std::nullopt;
    return folder;
}

KeptCourse keepCourse(const std::string& cache, std::string_view key, int version,
                      const std::vector<CourseFile>& files) {
    if (!isCourseKey(key)) return failed("'" + std::string(key) + "' cannot name a kept course");
    for (const CourseFile& file : files)
        if (!isFileName(file.name)) return failed("'" + file.name + "' cannot name a file of a kept course");
    KeptCourse kept;
    kept.folder = courseFolder(cache, key, version);
    if (findKeptCourse(cache, key, version)) return kept;

    const std::string courses = cache + std::string(coursesName);
    if (std::string problem = makeFolders(courses); !problem.empty()) return failed(problem);
    std::string fresh = courses + "/.new-XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr) return failed(reason(courses));
    for (const CourseFile& file : files) {
        if (std::string problem = writeFile(fresh + "/" + file.name, file.bytes); !problem.empty()) {
            removeCourseFolder(fresh);
            return failed(problem);
        }
    }
    // A folder in the way without an index is what a course half removed by
    // hand leaves; a kept course always has its index.
    if (exists(kept.folder) && !findKeptCourse(cache, key, version)) removeCourseFolder(kept.folder);
    if (::rename(fresh.c_str(), kept.folder.c_str()) != 0) {
        const int renameError = errno;
        removeCourseFolder(fresh);
        // Another keylark kept the same course first: that one is the course.
        if ((renameError == EEXIST || renameError == ENOTEMPTY) && findKeptCourse(cache, key, version)) return kept;
        errno = renameError;
        return failed(reason(kept.folder));
    }
    kept.written = true;
    return kept;
}

}  // namespace keylark
