// Generated courses kept between runs, so that a lesson's bytes, and with
// them the hash the history records for it, stay the same from one run to
// the next even when the word list, the keymaps or the bundled course they
// were made from change with an upgrade. Each course is a folder laid out as
// the bundled course is (index.tsv and the lesson files), in
//   $XDG_CACHE_HOME/keylark/courses/KEY.vVERSION/
// with KEY the layout's name ("us(dvorak)") and VERSION the generator's
// (layoutCourseVersion): a new generator writes its courses anew beside the
// old ones. A course is written into a temporary folder beside it and
// renamed into place whole, so that no reader ever sees half a course, and
// of two runs keeping the same course at once the first rename wins and the
// other run takes that one. Removing the folder renews the course.
//
// The course of a layout is made ready in this order: the keymap read
// (layouts/xkb_keymap.hpp); findKeptCourse with its name; when none, the
// course generated (progress/layout_course.hpp) and given to keepCourse; then
// the course read from the folder as the bundled one is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keylark {

// The folder of keylark's cache, or why there is none.
struct CacheFolder {
    std::string path;  // ".../.cache/keylark"
    std::string error;
    bool ok() const { return error.empty(); }
};

// $XDG_CACHE_HOME/keylark, else $HOME/.cache/keylark, by the rule of
// user_folders.hpp (baseFolder over userHome); the password
// database's home (passwordHome) only when HOME is unset or not an absolute
// path. A variable that is not an absolute path counts as unset.
CacheFolder cacheFolderFrom(const char* cacheHome, const char* home, const std::optional<std::string>& passwordHome);
// The same from this process's environment.
CacheFolder courseCacheFolder();

// One file of a course: index.tsv or a lesson, by its name in the folder.
struct CourseFile {
    std::string name;
    std::string bytes;
};

// A kept course: the folder that holds it, or why it could not be kept.
struct KeptCourse {
    std::string folder;
    bool written = false;  // by this call; false when it was kept before
    std::string error;  // "PATH: reason"
    bool ok() const { return error.empty(); }
};

// Whether a key can name a course folder: letters, digits and "_-()", as
// layout names are written, and at most 100 of them.
bool isCourseKey(std::string_view key);

// The folder of the course kept under key and version, when there is one.
std::optional<std::string> findKeptCourse(const std::string& cache, std::string_view key, int version);

// Keeps the course under key and version: writes its files (names of
// letters, digits and "._-()" only) in a new folder with mode 0700, each
// file flushed to the disk, and renames the folder into place. A course
// kept before under the same key and version stays as it is and is the
// answer; a folder there without its index.tsv is no course and is replaced.
KeptCourse keepCourse(const std::string& cache, std::string_view key, int version,
                      const std::vector<CourseFile>& files);

}  // namespace keylark
