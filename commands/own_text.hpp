// Your own text, typeable: a lesson file in UTF-8 with characters outside
// ASCII (text copied from the web) is drilled as its ASCII form
// (console/ascii_form.hpp), written in a temporary copy as the weak-key
// lesson is, while the history names and hashes the file itself. A file in
// ASCII, or one that is not UTF-8 (the single-byte text the drill has always
// read), is drilled as it is.
//
// The decision is made on the file's first largestOwnText bytes, so a huge
// or sparse file is never read whole: one whose first part is ASCII, or not
// UTF-8, is drilled as it is, and one in UTF-8 with characters outside ASCII
// that is larger than that is refused, as no ASCII form is made of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/answer.hpp"
#include "commands/world.hpp"

namespace keylark {

inline constexpr std::size_t largestOwnText = std::size_t{1} << 20;

// What becomes of a lesson file named on the command line. With a copy, the
// drill takes it and the history records hash as the file's own; note is
// the line for standard error before the screen. With a problem (a line
// for standard error) nothing is drilled.
struct OwnTextPlan {
    TemporaryLesson copy;
    std::uint64_t hash = 0;
    std::string note;
    std::string problem;
};

OwnTextPlan planOwnText(World& world, const std::string& path);

// The drill of a file changed to drill its ASCII form, when it is one in
// UTF-8 with characters outside ASCII; else as it was, or an answer that
// refuses it.
Answer withOwnText(Answer answer, World& world);

}  // namespace keylark
