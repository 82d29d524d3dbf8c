// The world the commands run in, filled from platform/ and history/: the
// lesson files on disk, the history's SQLite file, standard output and the
// environment. main runs the commands in the user's own; the tests run them
// in one over temporary folders and a temporary history.
#pragma once

#include <optional>
#include <string>

#include "commands/world.hpp"
#include "history/history_store.hpp"

namespace keylark {

// Where a world's files are: the history, the bundled lesson's folder, the
// temporary folder and the word list.
struct WorldPlaces {
    HistoryPath history;
    std::optional<std::string> bundledFolder;
    std::string temporaryFolder;
    std::string wordList = "/usr/share/dict/words";
};

// A world over the real files and history at places, writing on standard
// output, with today's date and standard output's surroundings.
World worldAt(const WorldPlaces& places);
// The user's own: the history in the state folder, drive d:, $TMPDIR.
World realWorld();

}  // namespace keylark
