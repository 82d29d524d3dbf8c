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
// temporary folder, the word list and the settings file.
struct WorldPlaces {
    HistoryPath history;
    std::optional<std::string> bundledFolder;
    std::string temporaryFolder;
    std::string wordList = "/usr/share/dict/words";
    // The settings file; none: no settings file is read.
    std::optional<std::string> settings;
    // keylark's cache folder, where generated courses are kept; none: why
    // not in cacheProblem, and no course but the bundled one.
    std::optional<std::string> cache;
    std::string cacheProblem = "no cache folder";
};

// A world over the real files and history at places, writing on standard
// output, with today's date and standard output's surroundings.
World worldAt(const WorldPlaces& places);
// The user's own places: the history in the state folder (by the XDG rule,
// platform/user_folders.hpp), drive d:, $TMPDIR, the settings file in the
// config folder.
WorldPlaces realPlaces();
// The world at the user's own places.
World realWorld();

}  // namespace keylark
