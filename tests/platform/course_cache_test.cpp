// Kept courses, in a temporary cache folder of each test's own.
#include "platform/course_cache.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/temp_folder.hpp"

namespace keylark {
namespace {

namespace fs = std::filesystem;

TEST(CourseCache, LivesWhereTheXdgRuleSays) {
    struct FolderCase {
        const char* name;
        const char* cacheHome;
        const char* home;
        // Empty when there is no home folder from the password entry either; it counts only after
        // the other two have failed to give an absolute path.
        std::optional<std::string> passwordHome;
        std::string expectedPath;
    };
    const std::vector<FolderCase> cases = {
        {"CacheHome", "/c", "/h", "/p", "/c/keylark"},
        {"CacheHomeNotAbsolute", "c", "/h", "/p", "/h/.cache/keylark"},
        {"CacheHomeEmpty", "", "/h", "/p", "/h/.cache/keylark"},
        {"NoCacheHome", nullptr, "/h", "/p", "/h/.cache/keylark"},
        {"HomeNotAbsolute", nullptr, "h", "/p", "/p/.cache/keylark"},
        {"NoHome", nullptr, nullptr, "/p", "/p/.cache/keylark"},
    };
    // Each candidate must be an absolute path or the next one is tried. With "c" and "/h" the
    // relative cache home is passed over and the result is /h/.cache/keylark; with "h" and "/p" it
    // is /p/.cache/keylark. Only a home folder gets .cache added, so "/c" gives /c/keylark.
    for (const FolderCase& row : cases) {
        SCOPED_TRACE(row.name);
        const CacheFolder folder = cacheFolderFrom(row.cacheHome, row.home, row.passwordHome);
        EXPECT_TRUE(folder.ok()) << folder.error;
        EXPECT_EQ(folder.path, row.expectedPath);
    }
    // With none of the three there is no folder to fall back on, and the result says so.
    EXPECT_FALSE(cacheFolderFrom(nullptr, nullptr, std::nullopt).ok());
}

TEST(CourseCache, ReadsTheEnvironment) {
    const fakes::TempFolder folder{"keylark-cache"};
    const char* before = std::getenv("XDG_CACHE_HOME");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable. The optional keeps a variable that was not set apart from one set to
    // nothing.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", folder.path.c_str(), 1);
    EXPECT_EQ(courseCacheFolder().path, (folder.path / "keylark").string());
    // A variable that was not set is removed again, not left empty, so later tests see the
    // environment as it was.
    if (saved)
        ::setenv("XDG_CACHE_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

// Each test gets a new fixture, and so an empty cache. The order of the members matters: cache is
// built from folder.path, so folder must be declared first. The cache folder itself is only named
// here, which leaves keepCourse to make it.
struct KeptCourses : testing::Test {
    fakes::TempFolder folder{"keylark-cache"};
    std::string cache = (folder.path / "cache" / "keylark").string();
    const std::vector<CourseFile> course = {{"index.tsv", "01-home-row-u-h.dta\tuh\n"},
                                            {"01-home-row-u-h.dta", "uuu hhh\r\nuh hu\r\n"}};
};

TEST_F(KeptCourses, KeepsACourseWholeAndFindsItAgain) {
    // Looking in a cache folder that does not exist yet finds nothing, and is no failure.
    EXPECT_EQ(findKeptCourse(cache, "us(dvorak)", 1), std::nullopt);
    const KeptCourse kept = keepCourse(cache, "us(dvorak)", 1, course);
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_TRUE(kept.written);
    // The folder's name is the key, then ".v" and the version, so key us(dvorak) with version 1
    // gives us(dvorak).v1.
    EXPECT_EQ(kept.folder, cache + "/courses/us(dvorak).v1");
    EXPECT_EQ(findKeptCourse(cache, "us(dvorak)", 1), kept.folder);
    for (const CourseFile& file : course) EXPECT_EQ(fakes::fileBytes(fs::path(kept.folder) / file.name), file.bytes);
    // Only the course is left: no temporary folder beside it.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(cache + "/courses")) entries.push_back(entry.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"us(dvorak).v1"});
    struct stat status {};
    ASSERT_EQ(::stat(cache.c_str(), &status), 0);
    // The mask drops the file type bits from the mode; what is left must give the owner full
    // access and others none.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// The course kept first stays: the bytes of its lessons, and so their
// hashes, do not change when the generator's sources do.
TEST_F(KeptCourses, KeepsTheFirstCourseOfAKey) {
    ASSERT_TRUE(keepCourse(cache, "gb", 1, course).ok());
    std::vector<CourseFile> other = course;
    other[1].bytes = "hhh uuu\r\n";
    // Keeping a second course under the same key and version succeeds without writing, and gives
    // the folder of the first.
    const KeptCourse again = keepCourse(cache, "gb", 1, other);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_FALSE(again.written);
    EXPECT_EQ(fakes::fileBytes(fs::path(again.folder) / "01-home-row-u-h.dta"), course[1].bytes);
    // A new version of the generator keeps its own.
    const KeptCourse newer = keepCourse(cache, "gb", 2, other);
    ASSERT_TRUE(newer.ok()) << newer.error;
    EXPECT_TRUE(newer.written);
    EXPECT_EQ(fakes::fileBytes(fs::path(newer.folder) / "01-home-row-u-h.dta"), other[1].bytes);
}

TEST_F(KeptCourses, ReplacesAFolderWithoutItsIndex) {
    const std::string broken = cache + "/courses/gb.v1";
    // A folder of the right name that holds a lesson but no index.tsv does not count as a kept
    // course: it is not found, and keeping the course puts the new lesson in place of the stale
    // one.
    fs::create_directories(broken);
    folder.write("cache/keylark/courses/gb.v1/01-home-row-u-h.dta", "stale");
    EXPECT_EQ(findKeptCourse(cache, "gb", 1), std::nullopt);
    const KeptCourse kept = keepCourse(cache, "gb", 1, course);
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(fakes::fileBytes(fs::path(broken) / "01-home-row-u-h.dta"), course[1].bytes);
}

TEST_F(KeptCourses, SaysWhyACourseCannotBeKept) {
    struct RefusalCase {
        const char* name;
        std::string key;
        std::vector<CourseFile> files;
        std::string expectedError;
    };
    // The key is checked as well as the name of each file. In the last row the key is a good one,
    // so the refusal comes from the file name alone.
    const std::vector<RefusalCase> cases = {
        {"KeyWithAPath", "../us", course, "'../us' cannot name a kept course"},
        {"EmptyKey", "", course, "'' cannot name a kept course"},
        {"FileOutsideTheFolder", "us", {{"../x.dta", ""}}, "'../x.dta' cannot name a file of a kept course"},
    };
    for (const RefusalCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keepCourse(cache, row.key, 1, row.files).error, row.expectedError);
    }
    // A cache folder that cannot be made: a file stands in its place.
    folder.write("file", "");
    // Making a folder below a regular file fails with the system's "Not a directory", and the
    // error puts the path of the cache folder before it.
    const KeptCourse kept = keepCourse((folder.path / "file" / "keylark").string(), "us", 1, course);
    EXPECT_EQ(kept.error, (folder.path / "file" / "keylark").string() + ": Not a directory");
}

}  // namespace
}  // namespace keylark
