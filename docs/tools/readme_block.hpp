// What the docs tools share: reading and writing the picture files, and the
// README's fenced text blocks that show a picture, each after its marker.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace keylark::docs {

// The whole content of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& path);
// Writes text to path; false, with a message on stderr naming tool, when it
// cannot.
bool writeFile(const std::filesystem::path& path, const std::string& text, std::string_view tool);

// A picture as the README shows it: its lines without their trailing blanks,
// and without blank lines at the end.
std::string readmePicture(const std::string& lines);
// The README with the fenced block after marker replaced by picture; empty
// when the README has no such block.
std::string readmeWithPicture(const std::string& readme, std::string_view marker, const std::string& picture);

}  // namespace keylark::docs
