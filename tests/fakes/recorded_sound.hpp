// Reading back what a tone output played: raw 16-bit samples and the
// frequency of the square wave in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace keylark::fakes {

// The first samples (at most most) of a raw recording of 16-bit samples.
inline std::vector<std::int16_t> readSamples(const std::filesystem::path& path, std::size_t most) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t sample;
    while (samples.size() < most && in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
    return samples;
}

// Frequency of a square wave from its rising zero crossings; 0 when it has
// fewer than two.
inline double measuredHz(std::span<const std::int16_t> samples, int sampleRate) {
    int rising = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] > 0) {
            if (rising == 0) first = i;
            last = i;
            rising++;
        }
    }
    if (rising < 2) return 0;
    return (rising - 1) * static_cast<double>(sampleRate) / static_cast<double>(last - first);
}

}  // namespace keylark::fakes
