#include "loader/library_on_demand.hpp"

#include <dlfcn.h>

namespace keylark {

namespace {

// The loader's last reason, or the given one when it has none.
std::string loaderProblem(const char* otherwise) {
    const char* reason = dlerror();
    return reason ? reason : otherwise;
}

// Opens the library and looks up every function; why not, or empty. Its
// symbols stay its own (RTLD_LOCAL), and every one of them is bound now
// (RTLD_NOW), so a library too old for the program fails here rather than
// at a later call.
std::string open(LibraryOnDemand& library) {
    void* handle = dlopen(library.fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return "cannot load " + loaderProblem(library.fileName);
    for (const LibraryFunction& function : library.functions) {
        dlerror();
        void* address = dlsym(handle, function.name);
        if (!address)
            return "cannot load " + std::string(library.fileName) + ": no function " + function.name + " in it";
        *function.address = address;
    }
    return {};
}

}  // namespace

const std::string& openLibrary(LibraryOnDemand& library) {
    std::call_once(library.opened, [&library] { library.problem = open(library); });
    return library.problem;
}

}  // namespace keylark
