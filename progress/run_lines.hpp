// A run's record made from its lines: the per-key counts and confusions of
// the aligned slips (slip_alignment.hpp) rather than of each key against the
// character at its own place, so that one extra key early in a line does
// not count every key after it as missed. Pure.
#pragma once

#include <optional>
#include <vector>

#include "progress/line_record.hpp"
#include "progress/run_record.hpp"
#include "progress/slip_alignment.hpp"

namespace keylark {

// Fills the record's per-key counts and confusions from the lines drilled,
// each aligned with the keys typed for it, its slips by kind and lines ended
// early, and its lines in the form the history keeps them (encodeTypedKeys),
// and returns what the alignment found. Only the characters 32-126 have counts and confusions. The panel's figures
// (keystrokes, errors, accuracy, words per minute) are the drill's own and stay as they are.
AlignedCounts recordRunLines(RunToStore& record, const std::vector<LineRecord>& lines);

// The lines of a record read back from the form the history keeps them in;
// none when one of them is damaged.
std::optional<std::vector<LineRecord>> recordedLines(const std::vector<StoredLine>& stored);

}  // namespace keylark
