// A small file read whole through the files of the devices record, as the
// course index, the course's lessons and the word list are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"

namespace keylark {

// The first limit bytes of the file at path, whether it holds more (the
// holes of a sparse file are counted, not stored, past the limit), and the
// file system's reason when it does not open or read.
struct FilePart {
    std::string bytes;
    bool longer = false;
    std::string problem;
};
FilePart readFilePart(Console& console, const std::string& path, std::size_t limit);

// Reads the file at path whole into text, up to limit bytes; the file
// system's reason when it does not open or read, or "larger than LIMIT
// bytes" past the limit, else empty.
std::string readWholeFile(Console& console, const std::string& path, std::string& text, std::size_t limit = SIZE_MAX);

}  // namespace keylark
