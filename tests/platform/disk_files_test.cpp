#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "drill/driver.hpp"
#include "drill/lesson_file.hpp"
#include "fakes/fake_devices.hpp"
#include "fakes/temp_folder.hpp"
#include "platform/disk_files.hpp"
#include "progress/run_record.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

using fakes::TempFolder;

// Opens name on a drive and reads it whole in pieces of capacity bytes; the
// error text when the open fails.
struct ReadBack {
    std::string content;
    std::string error;
    int reads = 0;
};

ReadBack readOpened(FilesDevice& files, const FileOpenResult& opened, std::size_t capacity = 4096) {
    ReadBack back;
    if (!opened.ok()) {
        back.error = opened.error;
        return back;
    }
    std::vector<char> buffer(capacity);
    for (;;) {
        FileReadResult read = files.readFile(opened.handle, buffer.data(), buffer.size());
        back.reads++;
        if (!read.ok()) {
            back.error = read.error;
            break;
        }
        if (read.count == 0) break;
        back.content.append(buffer.data(), read.count);
    }
    files.closeFile(opened.handle);
    return back;
}

ReadBack readWhole(FilesDevice& files, char drive, std::string_view name, std::size_t capacity = 4096) {
    return readOpened(files, files.openFile(drive, name), capacity);
}

TEST(DriveMap, FoldersFromTheMapText) {
    struct MapCase {
        const char* name;
        std::string_view map;
        HostFolders host;
        DriveFolders expected;
    };
    const HostFolders host{"/work", "/home/ann", "/opt/keylark/bin"};
    const std::vector<MapCase> cases = {
        {"BuiltIn",
         defaultDriveMap,
         host,
         {"/work", std::nullopt, "/home/ann/.local/share/keylark", "/opt/keylark/bin/../share/keylark"}},
        {"HomeUnknown",
         defaultDriveMap,
         {"/work", std::nullopt, "/bin"},
         {"/work", std::nullopt, std::nullopt, "/bin/../share/keylark"}},
        {"PlainFoldersLastWins",
         "b=/srv/one,h=@cwd,b=/srv/two",
         host,
         {std::nullopt, "/srv/two", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/work"}},
        {"MalformedEntriesIgnored", "i=/x,ab=/y,c=,d=@exel,e=@nowhere,,f", host, {}},
    };
    for (const MapCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(driveFolders(row.map, row.host), row.expected);
    }
}

TEST(FilePlatform, DriveAIsTheStartingFolder) {
    TempFolder folder;
    folder.write("keylrk.dta", "home row\r\n");
    fs::path before = fs::current_path();
    fs::current_path(folder.path);
    FilesDevice files = diskFiles();
    fs::current_path(before);

    EXPECT_EQ(readWhole(files, 'a', "keylrk.dta").content, "home row\r\n");
    EXPECT_EQ(readWhole(files, 'A', "KEYLRK.DTA").content, "home row\r\n");
    EXPECT_EQ(readWhole(files, 'b', "keylrk.dta").error, "Path not found");
}

TEST(FilePlatform, OnlyARegularFileOfThatNameOpens) {
    enum class Kind { File, Folder, Fifo, Link };
    struct Entry {
        std::string name;
        Kind kind;
        std::string content;  // a file's bytes, or a link's target
    };
    struct NameCase {
        const char* name;
        std::vector<Entry> entries;
        std::string expectedContent;
        std::string expectedError;
    };
    using enum Kind;
    const std::vector<NameCase> cases = {
        {"ExactNameFirst", {{"KEYLRK.DTA", File, "upper"}, {"keylrk.dta", File, "exact"}}, "exact", ""},
        {"OtherCase", {{"KeyLrk.Dta", File, "mixed"}}, "mixed", ""},
        {"LinkToFile", {{"lesson.txt", File, "linked"}, {"keylrk.dta", Link, "lesson.txt"}}, "linked", ""},
        {"Absent", {{"keylrk.txt", File, "other"}}, "", "File not found"},
        {"Folder", {{"keylrk.dta", Folder, ""}}, "", "File not found"},
        // Opening a FIFO for reading would wait for a writer.
        {"Fifo", {{"keylrk.dta", Fifo, ""}}, "", "File not found"},
        {"FifoOtherCase", {{"KEYLRK.DTA", Fifo, ""}}, "", "File not found"},
        {"Device", {{"keylrk.dta", Link, "/dev/null"}}, "", "File not found"},
        // The exact name exists, so the other case is not looked at.
        {"FolderOfExactName", {{"keylrk.dta", Folder, ""}, {"KEYLRK.DTA", File, "upper"}}, "", "File not found"},
        // A link to nothing is still an entry of that exact name, whichever
        // order the folder lists its entries in.
        {"BrokenLinkOfExactName",
         {{"keylrk.dta", Link, "absent.txt"},
          {"KEYLRK.DTA", File, "upper"},
          {"Keylrk.dta", File, "capital"},
          {"KEYLRK.dta", File, "name upper"},
          {"keylrk.DTA", File, "extension upper"},
          {"KeyLrk.Dta", File, "mixed"}},
         "",
         "File not found"},
    };
    for (const NameCase& row : cases) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        for (const Entry& entry : row.entries) {
            fs::path path = folder.path / entry.name;
            switch (entry.kind) {
            case File: folder.write(entry.name, entry.content); break;
            case Folder: fs::create_directory(path); break;
            case Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            case Link: fs::create_symlink(entry.content, path); break;
            }
        }
        FilesDevice files = diskFiles({std::nullopt, std::nullopt, folder.path.string()});
        ReadBack back = readWhole(files, 'c', "keylrk.dta");
        EXPECT_EQ(back.content, row.expectedContent);
        EXPECT_EQ(back.error, row.expectedError);
    }
}

TEST(FilePlatform, PathOpensOnlyARegularFile) {
    struct PathCase {
        const char* name;
        std::string path;  // under the folder, or absolute
        std::string expectedContent;
        std::string expectedError;
    };
    TempFolder folder;
    folder.write("notes.txt", "own text\r\n");
    fs::create_directory(folder.path / "sub");
    ASSERT_EQ(mkfifo((folder.path / "pipe").c_str(), 0600), 0);
    fs::create_symlink("notes.txt", folder.path / "link");
    fs::create_symlink("absent.txt", folder.path / "broken");
    const std::vector<PathCase> cases = {
        {"RegularFile", "notes.txt", "own text\r\n", ""},
        {"LinkToFile", "link", "own text\r\n", ""},
        // The name is taken as it is: no other letter case is tried.
        {"OtherCase", "NOTES.TXT", "", "File not found"},
        {"Absent", "absent.txt", "", "File not found"},
        {"BrokenLink", "broken", "", "File not found"},
        {"UnderAFile", "notes.txt/x", "", "Path not found"},
        {"Folder", "sub", "", "Not a regular file"},
        // Opening a FIFO for reading would wait for a writer.
        {"Fifo", "pipe", "", "Not a regular file"},
        {"Device", "/dev/null", "", "Not a regular file"},
        {"Empty", "", "", "File not found"},
        {"Nul", std::string("notes.txt\0x", 11), "", "Bad file name"},
    };
    FilesDevice files = diskFiles({});
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::string path = row.path.empty() || row.path[0] == '/' ? row.path : (folder.path / row.path).string();
        ReadBack back = readOpened(files, files.openPath(path));
        EXPECT_EQ(back.content, row.expectedContent);
        EXPECT_EQ(back.error, row.expectedError);
    }
    // A relative path starts from the working folder.
    fs::path before = fs::current_path();
    fs::current_path(folder.path);
    ReadBack relative = readOpened(files, files.openPath("notes.txt"));
    fs::current_path(before);
    EXPECT_EQ(relative.content, "own text\r\n");
}

TEST(FilePlatform, DriveWithoutAPlace) {
    TempFolder folder;
    folder.write("plain.txt", "not a folder");
    FilesDevice files = diskFiles(
        {std::nullopt, (folder.path / "absent").string(), (folder.path / "plain.txt").string()});
    for (char drive : {'a', 'b', 'c', 'h', 'i'}) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(readWhole(files, drive, "keylrk.dta").error, "Path not found");
    }
    EXPECT_EQ(readWhole(files, 'b', "sub/keylrk.dta").error, "Bad file name");
}

TEST(FilePlatform, LargeFileReadInPieces) {
    TempFolder folder;
    std::string content;
    for (int i = 0; content.size() < (1u << 20); ++i) content += "line " + std::to_string(i) + "\r\n";
    folder.write("keylrk.dta", content);
    FilesDevice files = diskFiles({folder.path.string()});
    ReadBack back = readWhole(files, 'a', "keylrk.dta", 4096);
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.content, content);
    EXPECT_GT(back.reads, static_cast<int>(content.size() / 4096));
}

// A sparse lesson: a line, a hole of 4 MiB, another line and a hole to the
// end. Reads pass over the holes and count them, in a few calls where reading
// the zeros would take thousands; the bytes read with the zeros counted
// between them are the file's bytes exactly. Its lines drill as the lines
// alone do, its NULs being ignored.
TEST(FilePlatform, HolesOfASparseFileArePassedOver) {
    TempFolder folder;
    fs::path lesson = folder.write("keylrk.dta", "first line\r\n");
    constexpr off_t secondAt = 4 << 20, size = 8 << 20;
    {
        std::fstream out(lesson, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(secondAt);
        out << "second line\r\n";
    }
    fs::resize_file(lesson, size);
    struct stat status {};
    ASSERT_EQ(stat(lesson.c_str(), &status), 0);
    if (status.st_blocks * 512 >= size) GTEST_SKIP() << "the temporary folder's file system stores no holes";

    FilesDevice files = diskFiles({folder.path.string()});
    FileOpenResult opened = files.openFile('a', "keylrk.dta");
    ASSERT_TRUE(opened.ok()) << opened.error;
    std::string bytes;
    int reads = 0;
    std::vector<char> buffer(4096);
    for (;;) {
        FileReadResult read = files.readFile(opened.handle, buffer.data(), buffer.size());
        ASSERT_TRUE(read.ok()) << read.error;
        ++reads;
        bytes.append(read.zerosSkipped, '\0');
        if (read.count == 0) break;
        bytes.append(buffer.data(), read.count);
    }
    files.closeFile(opened.handle);
    EXPECT_LT(reads, 100);
    EXPECT_TRUE(bytes == fakes::fileBytes(lesson)) << bytes.size() << " bytes of " << size;

    fakes::FakeDevices fake;
    fake.devices().files = diskFiles({folder.path.string()});
    Console console(fake.devices());
    startConsole(console);
    DrillState state;
    findLessonFiles(console, state.lesson);
    openLessonFile(console, state.lesson);
    std::vector<std::string> lines(3);
    for (std::string& line : lines) line = nextLessonLine(console, state.lesson);
    EXPECT_EQ(lines, (std::vector<std::string>{"first line", "second line", "first line"}));
    // Too long to be hashed whole: its first and last half mebibyte, holes
    // as their zeros, and its size.
    const std::string whole = fakes::fileBytes(lesson);
    const std::string sizeBytes("\0\0\x80\0\0\0\0\0", 8);
    EXPECT_EQ(lessonFileHash(console, state.lesson),
              fnv1a64(sizeBytes,
                      fnv1a64(whole.substr(whole.size() - lessonHashPartBytes),
                              fnv1a64(whole.substr(0, lessonHashPartBytes)))));
    closeLessonFile(console, state.lesson);
}

TEST(FilePlatform, LessonFoundAndDrilledFromDisk) {
    TempFolder folder;
    folder.write("KEYLRK.DTA", "fff jjj\nddd kkk\n");
    fakes::FakeDevices fake;
    fake.devices().files = diskFiles({std::nullopt, std::nullopt, std::nullopt, folder.path.string()});
    Console console(fake.devices());
    startConsole(console);
    DrillState state;
    findLessonFiles(console, state.lesson);
    EXPECT_EQ(state.lesson.paths[0], "d:keylrk.dta  ");
    openLessonFile(console, state.lesson);
    std::vector<std::string> lines(3);
    for (std::string& line : lines) line = nextLessonLine(console, state.lesson);
    EXPECT_EQ(lines, (std::vector<std::string>{"fff jjj", "ddd kkk", "fff jjj"}));
    closeLessonFile(console, state.lesson);
    EXPECT_TRUE(console.openFiles.empty());
}

// Writes content over the start of the file in place and puts its
// modification time back, as a tool that keeps times does. The change time
// moves all the same, once the file system's clock has moved past the one
// the file holds; it is written again until it has.
bool rewriteWithTheModificationTimePutBack(const fs::path& path, const std::string& content) {
    struct stat before {};
    if (stat(path.c_str(), &before) != 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
            out << content;
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        struct stat after {};
        if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0 || stat(path.c_str(), &after) != 0) return false;
        if (after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
            return false;
        if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return true;
    }
    return false;
}

// A file rewritten in place with its size and modification time as they
// were is another state of the file all the same: its change time tells. The
// drill looks at its line ends again when it comes back to its top.
TEST(FilePlatform, ARewriteWithTheModificationTimePutBackIsSeen) {
    TempFolder folder;
    fs::path lesson = folder.write("keylrk.dta", "ab\ncd\n");
    FilesDevice files = diskFiles({folder.path.string()});
    FileOpenResult opened = files.openFile('a', "keylrk.dta");
    ASSERT_TRUE(opened.ok()) << opened.error;
    std::optional<FileIdentity> before = files.fileIdentity(opened.handle);
    files.closeFile(opened.handle);

    fakes::FakeDevices fake;
    fake.devices().files = files;
    Console console(fake.devices());
    startConsole(console);
    DrillState state;
    findLessonFiles(console, state.lesson);
    openLessonFile(console, state.lesson);
    EXPECT_EQ(nextLessonLine(console, state.lesson), "ab");
    EXPECT_EQ(nextLessonLine(console, state.lesson), "cd");
    ASSERT_TRUE(rewriteWithTheModificationTimePutBack(lesson, "ab\rcd\n"));
    // A carriage return ends its lines now, and the line feeds are the
    // characters of the second.
    EXPECT_EQ(nextLessonLine(console, state.lesson), "ab");
    EXPECT_EQ(nextLessonLine(console, state.lesson), "cd\n");
    closeLessonFile(console, state.lesson);

    opened = files.openFile('a', "keylrk.dta");
    ASSERT_TRUE(opened.ok()) << opened.error;
    std::optional<FileIdentity> after = files.fileIdentity(opened.handle);
    files.closeFile(opened.handle);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->modifiedNanos, before->modifiedNanos);
    EXPECT_NE(after->changedNanos, before->changedNanos);
    EXPECT_NE(*after, *before);
}

}  // namespace
}  // namespace keylark
