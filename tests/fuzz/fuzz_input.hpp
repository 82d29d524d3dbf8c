// Helpers shared by the fuzz targets: reading typed values off the fuzzer's
// bytes, and a check that stops the run with a message, so that libFuzzer
// keeps the input that broke a property as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace keylark::fuzz {

// Stops the run when a property does not hold; what names the property.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// The fuzzer's bytes read from the front; once they run out every read
// gives zeros and empty texts.
struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;

    bool empty() const { return size == 0; }

    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }

    // Four bytes as an int of any value, low byte first.
    int anyInt() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{byte()} << shift;
        return static_cast<int>(value);
    }

    // Up to count bytes as a text.
    std::string text(std::size_t count) {
        if (count > size) count = size;
        std::string bytes(reinterpret_cast<const char*>(data), count);
        data += count;
        size -= count;
        return bytes;
    }
};

}  // namespace keylark::fuzz
