// The keyboard layout a command runs on and the course it drills: the US
// layout is the bundled course, as it always was; any other layout is
// compiled from the system's keymaps (through the world's layouts, which
// load the keymap libraries only then) and its course generated from its
// keys, or taken from the cache where it was kept the first time, so that
// its lessons stay the same bytes from one run to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/world.hpp"
#include "progress/keyboard_layout.hpp"

namespace keylark {

// The layout that needs neither the keymap libraries nor a generated course.
inline constexpr std::string_view bundledLayout = "us";

struct ChosenLayout {
    std::string name;  // "us(dvorak)"
    // The folder of the layout's course; none for the bundled course.
    std::optional<std::string> courseFolder;
    // The layout's keys, when its keymap was compiled.
    std::optional<KeyboardLayout> keyboard;
    // What to say on standard error whatever follows: the characters the
    // layout leaves out.
    std::string notes;
    // Why the layout cannot be used: a line for standard error, with the
    // exit status to end with.
    std::string problem;
    int exitStatus = 0;
    bool ok() const { return problem.empty(); }
};

// How the command uses the layout.
enum class LayoutUse {
    Name,  // only its name (a plain drill records it): nothing is compiled
    Keyboard,  // its keys (the report's keyboard)
    Course,  // its keys and its course (--list, --lesson, --next)
};

// The layout called name, which came from where (how a message names it:
// "--layout=us(dvorak)", or the settings file's "PATH:LINE: layout"). A
// layout the system does not have is a usage error. For the bundled layout
// only the keyboard is read, and only when the library is there: without
// it the report draws the US keyboard of its own.
ChosenLayout chooseLayout(World& world, const std::string& name, std::string_view where, LayoutUse use);

}  // namespace keylark
