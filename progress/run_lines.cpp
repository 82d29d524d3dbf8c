/*
 * Carries a run's lines into the record in the history's form, and back out of it.
 */
#include "progress/run_lines.hpp"

#include <utility>

namespace keylark {

AlignedCounts recordRunLines(RunToStore& record, const std::vector<LineRecord>& lines) {
    AlignedCounts counts;
    for (const LineRecord& line : lines) addAlignedLine(counts, line, alignLine(line));
    record.keys = counts.keys;
    record.confusions.clear();
    // Pairs dropped here remain in the returned counts. The cast keeps a char above 127 from
    // turning negative where char is signed.
    for (const auto& [pair, count] : counts.confusions)
        if (isKeyCode(static_cast<unsigned char>(pair.first))) record.confusions[pair] = count;
    record.slips = counts.slips;
    record.linesEndedEarly = counts.linesEndedEarly;
    // Cleared first, so a second call replaces the lines instead of appending to them.
    record.lineRecords.clear();
    record.lineRecords.reserve(lines.size());
    for (const LineRecord& line : lines)
        record.lineRecords.push_back({line.asked, encodeTypedKeys(line), line.endedEarly});
    return counts;
}

std::optional<std::vector<LineRecord>> recordedLines(const std::vector<StoredLine>& stored) {
    std::vector<LineRecord> lines;
    lines.reserve(stored.size());
    for (const StoredLine& each : stored) {
        std::optional<LineRecord> line = decodeTypedKeys(each.asked, each.typedKeys);
        // One undecodable line discards them all, so a caller never gets a run with gaps.
        if (!line) return std::nullopt;
        lines.push_back(std::move(*line));
    }
    return lines;
}

}  // namespace keylark
