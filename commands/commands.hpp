// The program's front door: the command line read, the command it asks for
// run over the world, and the run of the drill, once it is over, put into
// the history. main parses, hands the answer's drill to the terminal, and
// prints what the commands answer.
#pragma once

#include <optional>

#include "commands/answer.hpp"
#include "commands/command_line.hpp"
#include "commands/world.hpp"
#include "progress/run_record.hpp"

namespace keylark {

// What the command line asks for: a usage error, --help, --version, --list
// and --stats print and end; --weak makes its lesson and drills it; anything
// else drills a lesson. A file drilled is named in the history by where it
// is, whatever folder it was named from.
Answer runCommand(const CommandLine& line, World& world);

// Writes the run the drill made a record of into the history, as the
// terminal ended it: a run the drill made no record of, one that failed, or
// one kept out of the history is not kept. A run the history cannot take is
// one line, on standard error and, for a run ended at the farewell screen,
// among the lines after the final screen; it changes nothing else: the exit
// status stays the run's own.
Answer recordDrillRun(const DrillRun& drill, std::optional<RunToStore> record, TerminalEnding ending,
                      HistoryAccess& history);

}  // namespace keylark
