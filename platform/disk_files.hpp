// The lesson files on the host's file system: each drive letter a-h stands
// for one folder, fixed at build time, and a letter without a folder is a
// drive without the file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.hpp"

namespace keylark {

// The folder of each drive, a to h; none for a drive with no place.
using DriveFolders = std::array<std::optional<std::string>, 8>;

// The host folders a drive map may start from; none when the host could not
// tell.
struct HostFolders {
    std::optional<std::string> working;  // where keylark was started
    std::optional<std::string> home;  // the user's home, from the password database
    std::optional<std::string> program;  // the folder of the running executable
};

// The built-in drive map: a: the working folder, c: the user's lesson folder,
// d: the lessons installed beside the program; b: and e: to h: have no place.
// Entries are "letter=folder" separated by commas; a folder may begin with
// @cwd, @home or @exe for the host folders above.
inline constexpr std::string_view defaultDriveMap = "a=@cwd,c=@home/.local/share/keylark,d=@exe/../share/keylark";

// The working and program folders of this process. The home folder is left
// out: homeFolder reads the password database, and only for a drive or a
// history that needs it, so a drill of a lesson found on a: never reads it.
HostFolders hostFolders();
// The user's home folder from the password database, read the first time it
// is asked for and kept; none when it has no entry for this user. The
// environment is not consulted.
std::optional<std::string> homeFolder();
// The folders a drive map names. Entries that are not of the form above, and
// those whose host folder is unknown, leave their drive without a place.
DriveFolders driveFolders(std::string_view map, const HostFolders& host);

// The lesson files on the real file system over the given drive folders,
// and host paths as given. A name on a drive is matched exactly first and,
// when no entry has that exact name, as the first entry of the folder equal
// to it ignoring letter case. Only a regular file opens; opening never blocks.
// The name arrives as the file system sees it: the drill has already dropped
// the blanks after the extension. A read passes over a hole of a sparse file
// and only counts its bytes; the identity of an open file is read from it.
FilesDevice diskFiles(DriveFolders folders);
// The same over the build's drive map and this process's host folders; a
// drive whose folder starts from @home reads the home folder when it is
// first opened.
FilesDevice diskFiles();
// The folder of one drive, 'a' to 'h', in the build's drive map for this
// process; none for a drive with no place.
std::optional<std::string> driveFolder(char drive);

// The names of the entries of a folder, "." and ".." left out; none when it
// cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);
// A path as the file system names it from its root, without "." and ".."
// steps; empty when the working folder is unknown.
std::string absolutePath(const std::string& path);
// The temporary folder: $TMPDIR when it names a folder by an absolute path,
// else /tmp.
std::string temporaryFolder();
// Writes text in a new file (mkstemps) whose path is pathTemplate with the
// six X before its last suffixLength characters replaced: its path, or
// empty with the reason in problem (a file half written is removed).
std::string writeNewFile(const std::string& pathTemplate, std::size_t suffixLength, std::string_view text,
                         std::string& problem);
void removeFile(const std::string& path);

}  // namespace keylark
