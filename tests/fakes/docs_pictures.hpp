// The pictures of keylark in docs/ and the README are drawn by the program
// itself in tests: these helpers find the files, read them, and put a text
// picture into its fenced block of the README. A test writes the pictures
// when KEYLARK_WRITE_DOCS=1 is set (make docs) and otherwise checks that the
// checked-in files are still what the program draws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace keylark::fakes {

// The source tree's docs folder.
std::filesystem::path docsFolder();
// A file's bytes; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);
// Whether this run writes the pictures instead of checking them.
bool writingDocs();

// A text picture as the README shows it: the lines without their trailing
// blanks, and no blank lines at the end.
std::string readmePicture(const std::string& lines);
// The README with the fenced block that follows marker replaced by picture;
// empty when the README has no such block.
std::string readmeWithPicture(const std::string& readme, std::string_view marker, const std::string& picture);

}  // namespace keylark::fakes
