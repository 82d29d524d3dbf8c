// Writes keylark's bash completion script into the file named by its one
// argument; the build runs it, and installs the file.
#include <cstdio>
#include <fstream>

#include "commands/bash_completion.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_bash_completion FILE\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << keylark::bashCompletionScript();
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_bash_completion: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
