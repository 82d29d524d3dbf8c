// The completion of keylark's command line in bash, written from the option
// table: the options, the values of an option that lists its choices, the
// lessons of the course after --lesson (asked of the program itself with
// --list, so that they are always those of the course it finds) and files
// for FILE. The build writes the script, and it is installed where
// bash-completion loads it the first time keylark is completed.
#pragma once

#include <string>

namespace keylark {

// The whole script: shell functions and the "complete" command that hands
// the completion of keylark to them.
std::string bashCompletionScript();

}  // namespace keylark
