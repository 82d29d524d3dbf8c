#include "platform/disk_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace keylark {

namespace {

#ifdef KEYLARK_DRIVE_MAP
constexpr std::string_view buildDriveMap = KEYLARK_DRIVE_MAP;
#else
constexpr std::string_view buildDriveMap = defaultDriveMap;
#endif

enum class FileStep { Open, Read };

// A file-system failure in the program's own words. An input/output error
// while opening means the drive is not ready; while reading, the medium is at
// fault.
std::string fileErrorText(int error, FileStep step) {
    switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES:
    case EPERM: return "Permission denied";
    case EIO: return step == FileStep::Open ? "Disk not Ready" : "Disk Media Error";
    case EMFILE:
    case ENFILE: return "Too many files";
    default: return std::strerror(error);
    }
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](unsigned char x, unsigned char y) {
               return lower(x) == lower(y);
           });
}

// A name of one folder entry: not empty, no folder separator, no NUL, and
// not one of the folder's own links.
bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// How opening one entry went: the descriptor, or errno, or the entry exists
// but is not a regular file (errno ENOENT with it: a link that leads nowhere).
struct EntryOpen {
    int fd = -1;
    int error = 0;
    bool notRegular = false;
};

// Opens a path for reading when it names a regular file. The type is checked
// before opening, so a device is never opened at all, and again on the open
// descriptor in case the entry changed in between; the non-blocking open
// keeps a FIFO or device that slipped in from stopping the program.
EntryOpen openRegularFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        int error = errno;
        // A link that leads nowhere is an entry of that name all the same,
        // only not a file.
        if (error == ENOENT && lstat(path.c_str(), &status) == 0) return {-1, ENOENT, true};
        return {-1, error, false};
    }
    if (!S_ISREG(status.st_mode)) return {-1, 0, true};
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {-1, errno, false};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return {-1, 0, true};
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {fd, 0, false};
}

// The platform's answer for one entry's open; an entry that is not a regular
// file is not on the drive.
FileOpenResult openResult(const EntryOpen& entry) {
    if (entry.fd >= 0) return {entry.fd, ""};
    if (entry.notRegular) return {-1, "File not found"};
    return {-1, fileErrorText(entry.error, FileStep::Open)};
}

// The first entry of the folder equal to name ignoring letter case.
std::optional<std::string> entryIgnoringCase(const std::string& folder, std::string_view name, int& error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = errno;
        return std::nullopt;
    }
    std::optional<std::string> found;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        if (sameIgnoringCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    error = found ? 0 : errno;
    closedir(dir);
    return found;
}

// Opens name on a drive with the given folder (none: a drive with no
// place): the exact name first, then the first entry equal to
// it ignoring case. An exact entry that is not a regular file ends the search
// there: the name is on the drive, but not as a file.
FileOpenResult openOnDrive(const std::optional<std::string>& driveFolder, std::string_view name) {
    if (!driveFolder) return {-1, "Path not found"};
    if (!isEntryName(name)) return {-1, "Bad file name"};
    const std::string& folder = *driveFolder;

    EntryOpen exact = openRegularFile(folder + "/" + std::string(name));
    if (exact.fd >= 0 || exact.notRegular || exact.error != ENOENT) return openResult(exact);

    int error = 0;
    std::optional<std::string> entry = entryIgnoringCase(folder, name, error);
    if (!entry) {
        if (error == ENOENT || error == ENOTDIR) return {-1, "Path not found"};
        return {-1, error ? fileErrorText(error, FileStep::Open) : "File not found"};
    }
    return openResult(openRegularFile(folder + "/" + *entry));
}

// Opens a host path as it was given, relative to the working folder or
// absolute; unlike a name on a drive, an entry that is not a regular file
// says so.
FileOpenResult openHostPath(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return {-1, "Bad file name"};
    EntryOpen entry = openRegularFile(std::string(path));
    if (entry.notRegular && entry.error == 0) return {-1, "Not a regular file"};
    if (entry.notRegular) return {-1, fileErrorText(entry.error, FileStep::Open)};
    return openResult(entry);
}

// How many bytes of hole lie from the file position on, before its next
// data; the position moves past them. The file system tells where data
// starts (SEEK_DATA), so a hole of gigabytes costs two calls instead of
// reading it through; one that cannot tell counts the whole file as data.
std::uint64_t skipHole(int fd) {
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) return 0;
    off_t data = lseek(fd, here, SEEK_DATA);
    if (data > here) return static_cast<std::uint64_t>(data - here);
    if (data >= 0 || errno != ENXIO) return 0;
    // No data after here: a hole runs to the end, unless here is the end.
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_size <= here || lseek(fd, status.st_size, SEEK_SET) < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size - here);
}

// Reads what is there, up to capacity bytes, after passing over a hole;
// 0 at the end of the data.
FileReadResult readOpenFile(int fd, char* buffer, std::size_t capacity) {
    FileReadResult result;
    result.zerosSkipped = skipHole(fd);
    ssize_t count;
    do {
        count = read(fd, buffer, capacity);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        result.error = fileErrorText(errno, FileStep::Read);
    else
        result.count = static_cast<std::size_t>(count);
    return result;
}

std::optional<FileIdentity> openFileIdentity(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.modifiedNanos = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    identity.changedNanos = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return identity;
}

bool seekOpenFile(int fd, std::uint64_t offset) {
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
        lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

// The home folder as the password database gives it.
std::optional<std::string> passwordHome() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    for (;;) {
        passwd record{};
        passwd* result = nullptr;
        int error = getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !result || !record.pw_dir || record.pw_dir[0] == '\0') return std::nullopt;
        return std::string(record.pw_dir);
    }
}

// The place the map gives a drive (0 for a: to 7 for h:): the folder text of
// its last well-formed entry, "@cwd/x" or "/srv/x"; none without one.
std::optional<std::string_view> drivePlace(std::string_view map, int drive) {
    std::optional<std::string_view> place;
    while (!map.empty()) {
        std::size_t comma = map.find(',');
        std::string_view entry = map.substr(0, comma);
        map = comma == std::string_view::npos ? std::string_view{} : map.substr(comma + 1);
        if (entry.size() < 3 || entry[0] < 'a' || entry[0] > 'h' || entry[1] != '=') continue;
        if (entry[0] - 'a' == drive) place = entry.substr(2);
    }
    return place;
}

// The host folder a place starts from ("@cwd", "@home", "@exe"), or empty
// for a plain folder or one that names no host folder.
std::string_view placeBase(std::string_view place) {
    for (std::string_view base : {"@cwd", "@home", "@exe"}) {
        std::string_view rest = place.substr(std::min(base.size(), place.size()));
        if (place.starts_with(base) && (rest.empty() || rest[0] == '/')) return base;
    }
    return {};
}

// The folder of a place over the host folders; none when the place starts
// from a host folder that is unknown, or from none that there is.
std::optional<std::string> placeFolder(std::string_view place, const HostFolders& host) {
    if (place[0] != '@') return std::string(place);
    std::string_view base = placeBase(place);
    const std::optional<std::string>& folder = base == "@cwd" ? host.working
        : base == "@home"                                     ? host.home
        : base == "@exe"                                      ? host.program
                                                              : std::optional<std::string>{};
    if (!folder) return std::nullopt;
    return *folder + std::string(place.substr(base.size()));
}

// The folder of one drive in the build's map over the working and program
// folders given; a drive that starts from @home asks the password database.
std::optional<std::string> buildDriveFolder(int drive, const HostFolders& host) {
    std::optional<std::string_view> place = drivePlace(buildDriveMap, drive);
    if (!place) return std::nullopt;
    if (placeBase(*place) != "@home") return placeFolder(*place, host);
    HostFolders withHome = host;
    withHome.home = homeFolder();
    return placeFolder(*place, withHome);
}

// The lesson files over a folder for each drive, worked out when the drive
// is opened.
FilesDevice filesOver(std::function<std::optional<std::string>(int drive)> folderOf) {
    FilesDevice files;
    files.openFile = [folderOf = std::move(folderOf)](char drive, std::string_view name) {
        unsigned char letter = static_cast<unsigned char>(drive);
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
        if (letter < 'a' || letter > 'h') return FileOpenResult{-1, "Path not found"};
        return openOnDrive(folderOf(letter - 'a'), name);
    };
    files.openPath = openHostPath;
    files.readFile = readOpenFile;
    files.seekFile = seekOpenFile;
    files.closeFile = [](int fd) { close(fd); };
    files.fileIdentity = openFileIdentity;
    return files;
}

// The working folder, as getcwd gives it.
std::optional<std::string> workingFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() >= (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// The folder of the running executable.
std::optional<std::string> programFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            std::size_t slash = path.rfind('/');
            if (slash == std::string::npos) return std::nullopt;
            return path.substr(0, slash == 0 ? 1 : slash);
        }
        if (buffer.size() >= (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::optional<std::string> homeFolder() {
    static const std::optional<std::string> home = passwordHome();
    return home;
}

HostFolders hostFolders() {
    HostFolders host;
    host.working = workingFolder();
    host.program = programFolder();
    return host;
}

DriveFolders driveFolders(std::string_view map, const HostFolders& host) {
    DriveFolders folders;
    for (int drive = 0; drive < static_cast<int>(folders.size()); ++drive)
        if (std::optional<std::string_view> place = drivePlace(map, drive)) folders[drive] = placeFolder(*place, host);
    return folders;
}

FilesDevice diskFiles(DriveFolders folders) {
    return filesOver([folders = std::move(folders)](int drive) { return folders[drive]; });
}

FilesDevice diskFiles() {
    return filesOver([host = hostFolders()](int drive) { return buildDriveFolder(drive, host); });
}

std::optional<std::string> driveFolder(char drive) {
    if (drive < 'a' || drive > 'h') return std::nullopt;
    return buildDriveFolder(drive - 'a', hostFolders());
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string absolutePath(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? std::string() : absolute.lexically_normal().string();
}

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

std::string writeNewFile(const std::string& pathTemplate, std::size_t suffixLength, std::string_view text,
                         std::string& problem) {
    std::string name = pathTemplate;
    const int file = ::mkstemps(name.data(), static_cast<int>(suffixLength));
    if (file < 0) {
        problem = std::strerror(errno);
        return "";
    }
    bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int writeError = errno;
    if (::close(file) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        problem = std::strerror(writeError);
        ::unlink(name.c_str());
        return "";
    }
    return name;
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace keylark
