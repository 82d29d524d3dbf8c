// A small file read whole through the files of the devices record, as the
// course index, the course's lessons and the word list are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.hpp"

namespace keylark {

// Reads the file at path whole into text, up to limit bytes; the file
// system's reason when it does not open or read, or "larger than LIMIT
// bytes" past the limit, else empty.
std::string readWholeFile(Console& console, const std::string& path, std::string& text, std::size_t limit = SIZE_MAX);

}  // namespace keylark
