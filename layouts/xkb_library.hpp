// libxkbcommon and libxkbregistry, opened when a layout is first asked for.
// keylark does not link them: a plain drill, and every command but those
// of the layouts, never maps them, and the loader binds none of their
// symbols before the first frame. The functions xkb_keymap.cpp calls are
// defined in xkb_library.cpp under the libraries' own names, each through
// a table filled in from the library when it opens, so the keymap reader
// calls libxkbcommon as it always has, and the tests run on the real
// libraries too.
//
// A call of a function that is not in the tables fails to link ("undefined
// reference to xkb_..."): add it to the table and as a function there. The
// package recommends the libraries by hand (cmake/Packaging.cmake), as
// nothing reads them from the program.
#pragma once

#include <string>

namespace keylark {

// Opens libxkbcommon the first time and looks up every function taken from
// it; empty when they are all there, else one phrase that says why not
// ("cannot load libxkbcommon.so.0: ..."). Every later call gives the first
// answer. No function of the library may be called before this is empty.
const std::string& openKeymapLibrary();
// The same for libxkbregistry.
const std::string& openRegistryLibrary();

}  // namespace keylark
