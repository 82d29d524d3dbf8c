// Fuzzes the reader of a line's typed keys: any bytes, against any asked
// line, are read back or refused, never read past; what is read back is a
// line the program can hold (printable keys, times in order and in range),
// writes back to bytes that read as the same line, and aligns with every
// character and key in one column, in order.
#include <cstdint>

#include "fuzz_input.hpp"
#include "progress/line_record.hpp"
#include "progress/slip_alignment.hpp"

namespace {

using namespace keylark;

void checkAlignment(const LineRecord& line) {
    const LineAlignment alignment = alignLine(line);
    int nextAsked = 0;
    int nextTyped = 0;
    for (const AlignedPair& pair : alignment.pairs) {
        if (pair.asked >= 0) fuzz::check(pair.asked == nextAsked++, "every asked character once, in order");
        if (pair.typed >= 0) fuzz::check(pair.typed == nextTyped++, "every key once, in order");
    }
    fuzz::check(nextAsked == static_cast<int>(line.asked.size()), "the columns hold the whole line");
    fuzz::check(nextTyped == static_cast<int>(line.typed.size()), "the columns hold every key");
}

}  // namespace

// The first byte is the asked line's length, the bytes after it the line,
// the rest the typed keys' bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input{data, size};
    const std::string asked = input.text(input.byte());
    const std::string bytes = input.text(input.size);

    const std::optional<LineRecord> line = decodeTypedKeys(asked, bytes);
    if (!line) return 0;
    fuzz::check(line->asked == asked, "the line read is the line asked");
    std::int64_t lastMs = 0;
    for (const TypedKey& key : line->typed) {
        fuzz::check(key.character >= 32 && key.character <= 126, "keys are printable");
        fuzz::check(key.atMs >= lastMs && key.atMs <= maxKeyTimeMs, "times in order and in range");
        lastMs = key.atMs;
    }
    fuzz::check(decodeTypedKeys(asked, encodeTypedKeys(*line)) == line, "written back, the line reads the same");
    checkAlignment(*line);
    return 0;
}
