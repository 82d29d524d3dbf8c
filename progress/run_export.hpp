// Every run of the history as records for spreadsheets and scripts: CSV with
// a header line, or a JSON array of objects, one run to a line. The fields
// are the history's own, named as its columns are; numbers are written so
// that they read back as exactly the same value (floats as the shortest
// text that does).
#pragma once

#include <string>
#include <string_view>

#include "progress/progress_report.hpp"

namespace keylark {

enum class ExportFormat { Csv, Json };

// The text before the first record: the CSV header line, or the JSON "[".
std::string exportStart(ExportFormat format);
// One run's record; first tells whether it is the first one written. A JSON
// record of a run read with its key rows also carries them: "keys" (each
// character asked for, with how often it was asked and slipped) and
// "confusions" (what was typed for what, how often).
std::string exportRecord(ExportFormat format, const StoredRun& run, bool first);
// The text after the last record; any tells whether one was written.
std::string exportEnd(ExportFormat format, bool any);

// A field for CSV: as it is, or in double quotes (with quotes doubled) when
// it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);
// A JSON string with its quotes. Bytes that are not UTF-8 become U+FFFD, as
// JSON text must be Unicode.
std::string jsonString(std::string_view text);
// The shortest decimal text that reads back as the same float or double;
// JSON's null for a value that is not a number or infinite.
std::string exactNumber(float value, ExportFormat format);
std::string exactNumber(double value, ExportFormat format);

}  // namespace keylark
