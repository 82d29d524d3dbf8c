// A drilled line as its record holds it, for the tests of what the history
// makes of the typed keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "progress/line_record.hpp"

namespace keylark::fakes {

// The line asked for with keys typed one every 200 ms, its end marked.
inline LineRecord typedLine(std::string asked, std::string_view keys) {
    LineRecord line{std::move(asked), {}, false};
    std::int64_t at = 0;
    for (char key : keys) line.typed.push_back({key, at += 200, false});
    markLineEnd(line);
    return line;
}

}  // namespace keylark::fakes
