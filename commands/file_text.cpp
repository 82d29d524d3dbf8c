/*
 * Reads a file in blocks of up to 64 KiB into memory, giving up once its bytes and skipped zeros
 * would pass the limit.
 */
#include "commands/file_text.hpp"

#include <array>

namespace keylark {

FilePart readFilePart(Console& console, const std::string& path, std::size_t limit) {
    FilePart part;
    FileOpenResult opened = openConsolePath(console, path);
    if (!opened.ok()) {
        part.problem = opened.error;
        return part;
    }
    std::array<char, std::size_t{64} * 1024> buffer;
    for (;;) {
        FileReadResult read = console.devices.files.readFile(opened.handle, buffer.data(), buffer.size());
        if (!read.ok()) {
            part.problem = read.error;
            break;
        }
        const std::size_t room = limit - part.bytes.size();
        // Compared in two steps so that the sum cannot overflow: with room 6, 5 zeros and 2 bytes,
        // 2 > 1 stops the read.
        if (read.zerosSkipped > room || read.count > room - read.zerosSkipped) {
            part.longer = true;
            break;
        }
        // Zeros go in before the end test, since a read may bring zeros and no bytes.
        part.bytes.append(read.zerosSkipped, '\0');
        if (read.count == 0) break;
        part.bytes.append(buffer.data(), read.count);
    }
    closeConsoleFile(console, opened.handle);
    return part;
}

std::string readWholeFile(Console& console, const std::string& path, std::string& text, std::size_t limit) {
    FilePart part = readFilePart(console, path, limit);
    // After a failed read text holds what came before it, so callers must check the result.
    text = std::move(part.bytes);
    if (part.longer) return "larger than " + std::to_string(limit) + " bytes";
    return part.problem;
}

}  // namespace keylark
