// The README's picture of the progress report, and the report's pictures in
// its other forms: the sample history of the tests, written into a real
// SQLite file, read back as keylark --stats reads it, and drawn as text.
#pragma once

#include <array>
#include <string_view>

#include "progress/progress_report.hpp"
#include "progress/report_text.hpp"

namespace keylark::docs {

// The report of the sample history on its own day.
ProgressReport sampleProgressReport();

// One picture of the report: its file, from the source folder, and its form.
struct StatsPicture {
    std::string_view path;
    ReportStyle style;
};
// The README's form is UTF-8 at 80 columns; ASCII and UTF-8 at 60, 80 and
// 120 columns, and color at 80, are kept beside the report's tests.
inline constexpr std::array<StatsPicture, 7> statsPictures = {{
    {"docs/stats.txt", {80, false, true}},
    {"tests/progress/pictures/ascii-60.txt", {60, false, false}},
    {"tests/progress/pictures/ascii-80.txt", {80, false, false}},
    {"tests/progress/pictures/ascii-120.txt", {120, false, false}},
    {"tests/progress/pictures/utf8-60.txt", {60, false, true}},
    {"tests/progress/pictures/utf8-120.txt", {120, false, true}},
    {"tests/progress/pictures/color-80.txt", {80, true, true}},
}};

// The marker in the README after which the report's fenced block stands.
inline constexpr std::string_view statsReadmeMarker = "<!-- stats picture: make docs -->\n```text\n";

}  // namespace keylark::docs
