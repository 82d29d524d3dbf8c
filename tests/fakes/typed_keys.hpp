// The per-key counts a run should record for the keys typed against lesson
// lines, worked out plainly from the texts: for each line, the keys typed
// for it before its Enter. A key past the end of its line has no character
// to count against.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "progress/run_record.hpp"

namespace keylark::fakes {

using TypedLines = std::vector<std::pair<std::string, std::string>>;

struct TypedCounts {
    std::map<char, KeyCount> keys;
    std::map<std::pair<char, char>, std::int64_t> confusions;
};

inline TypedCounts typedCounts(const TypedLines& typedLines) {
    TypedCounts counts;
    for (const auto& [line, keys] : typedLines) {
        for (std::size_t i = 0; i < keys.size() && i < line.size(); ++i) {
            KeyCount& count = counts.keys[line[i]];
            count.asked++;
            if (keys[i] == line[i]) continue;
            count.missed++;
            counts.confusions[{line[i], keys[i]}]++;
        }
    }
    return counts;
}

// The counts of a record in the same form: only the characters asked for.
inline TypedCounts recordedCounts(const RunToStore& record) {
    TypedCounts counts;
    for (int code = firstKeyCode; code <= lastKeyCode; ++code) {
        const KeyCount& count = keyCount(record, static_cast<char>(code));
        if (count.asked != 0 || count.missed != 0) counts.keys[static_cast<char>(code)] = count;
    }
    counts.confusions = record.confusions;
    return counts;
}

inline bool operator==(const TypedCounts& a, const TypedCounts& b) {
    return a.keys == b.keys && a.confusions == b.confusions;
}

}  // namespace keylark::fakes
