#include "progress/run_lines.hpp"

namespace keylark {

AlignedCounts recordRunLines(RunToStore& record, const std::vector<LineRecord>& lines) {
    AlignedCounts counts;
    for (const LineRecord& line : lines) addAlignedLine(counts, line, alignLine(line));
    record.keys = counts.keys;
    record.confusions.clear();
    for (const auto& [pair, count] : counts.confusions)
        if (isKeyCode(static_cast<unsigned char>(pair.first))) record.confusions[pair] = count;
    return counts;
}

}  // namespace keylark
