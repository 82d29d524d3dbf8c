// A shared library opened only when the program first needs it. A library
// the program links is mapped, relocated and bound by the loader before
// main, whether the run uses it or not; one opened here costs nothing until
// then. The program names each function it takes from the library in a
// table, and all of them are looked up when the library opens, so that a
// library without one of them fails whole and at once, naming it.
//
// The program is then built without the library (its headers only), and a
// package of the program must depend on the library's package by hand: the
// tools that find a package's libraries read only what the program links.
#pragma once

#include <mutex>
#include <span>
#include <string>

namespace keylark {

// One function taken from a library: its name there, and the pointer that
// receives its address (a function pointer, seen as void*, as dlsym gives it).
struct LibraryFunction {
    const char* name;
    void** address;
};

// The pointer's address as a LibraryFunction takes it.
template <typename Function>
void** functionSlot(Function*& pointer) {
    return reinterpret_cast<void**>(&pointer);
}

// A library and the functions taken from it.
struct LibraryOnDemand {
    const char* fileName;  // as dlopen takes it: the soname, "libsqlite3.so.0"
    std::span<const LibraryFunction> functions;
    std::once_flag opened;
    std::string problem;  // why it could not be opened; empty once it is
};

// Opens the library and fills in the addresses of its functions, the first
// time only; every later call, from any thread, gives the first answer.
// Empty when every function is there, else one line that says why not.
const std::string& openLibrary(LibraryOnDemand& library);

}  // namespace keylark
