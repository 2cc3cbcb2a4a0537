// Where this platform keeps a user's settings and data, and the folder of the running program.
// Paths are UTF-8 and use '/'.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/lanwarden, or ~/.config/lanwarden.
std::string UserConfigFolder();
// $XDG_DATA_HOME/lanwarden, or ~/.local/share/lanwarden.
std::string UserDataFolder();
// The folder of the program's own file, without a trailing '/'; empty when it cannot be read.
std::string ProgramFolder();
// True when the current user may create files in folder (which must exist).
bool IsFolderWritable(const std::string& folder);
