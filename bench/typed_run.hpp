// A learner made up for the benchmarks: the course's lines typed at about 45
// words a minute with a slip in about thirty keys, of every kind, and a
// pause now and then; the same keys every time.
#pragma once

#include <string>
#include <vector>

#include "progress/line_record.hpp"
#include "progress/weak_lesson.hpp"

namespace keylark::bench {

// Lines as long as the course's (44-59 characters on average, the prose
// lesson's the longest).
inline const std::vector<std::string> courseLines = {
    "The sun rose over the hills and the town woke up slowly.",
    "She packed a small bag, locked the door and walked away.",
    "fjfj jfjf dkdk kdkd slsl lsls a;a; ;a;a fjdk sla; jfkd",
    "A quick brown fox jumps over the lazy dog near the river.",
    "We met at 3:45 on the corner of Oak Street and 5th Avenue.",
    "Every morning he reads the paper and drinks a cup of tea.",
    "quip quit quiz quota equal equip squad squid square quest",
    "Kind words cost nothing, yet they are worth a great deal.",
};

// A learner at about 45 words a minute (a key every 150-400 ms, now and then
// a long think), who slips once in about thirty keys, every kind of slip,
// and pauses once in a while.
inline LineRecord typedLine(const std::string& asked, SplitMix64& random) {
    LineRecord line{asked, {}, false};
    std::int64_t atMs = 0;
    const auto type = [&](char key) {
        atMs += 150 + static_cast<std::int64_t>(random.below(250)) +
            (random.below(40) == 0 ? static_cast<std::int64_t>(random.below(2000)) : 0);
        line.typed.push_back({key, atMs, random.below(200) == 0});
    };
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (random.below(30) != 0) {
            type(asked[i]);
            continue;
        }
        switch (random.below(4)) {
        case 0: type(static_cast<char>('a' + random.below(26))); break;
        case 1: type(asked[i]), type(asked[i]); break;
        case 2: break;
        default:
            if (i + 1 < asked.size()) type(asked[i + 1]), type(asked[i]), ++i;
        }
    }
    line.endedEarly = line.typed.size() < asked.size();
    return line;
}

inline std::vector<LineRecord> fortyLineRun() {
    SplitMix64 random{2024};
    std::vector<LineRecord> lines;
    lines.reserve(40);
    for (int i = 0; i < 40; ++i)
        lines.push_back(typedLine(courseLines[static_cast<std::size_t>(i) % courseLines.size()], random));
    return lines;
}

}  // namespace keylark::bench
