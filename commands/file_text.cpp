#include "commands/file_text.hpp"

#include <array>

namespace keylark {

std::string readWholeFile(Console& console, const std::string& path, std::string& text, std::size_t limit) {
    FileOpenResult opened = openConsolePath(console, path);
    if (!opened.ok()) return opened.error;
    std::array<char, 4096> buffer;
    std::string problem;
    for (;;) {
        FileReadResult read = console.devices.files.readFile(opened.handle, buffer.data(), buffer.size());
        if (!read.ok()) problem = read.error;
        if (!read.ok()) break;
        if (read.zerosSkipped > limit - text.size() || read.count > limit - text.size() - read.zerosSkipped) {
            problem = "larger than " + std::to_string(limit) + " bytes";
            break;
        }
        text.append(read.zerosSkipped, '\0');
        if (read.count == 0) break;
        text.append(buffer.data(), read.count);
    }
    closeConsoleFile(console, opened.handle);
    return problem;
}

}  // namespace keylark
