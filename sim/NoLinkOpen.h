// Opening below a folder without following a symbolic link on the way, for the log port and the transfer
// program: each name is opened relative to the folder before it with O_NOFOLLOW, so a link in place of a folder
// or a file, made before or during the walk, ends the open (ELOOP or ENOTDIR) instead of leading elsewhere.
#pragma once

#include <filesystem>

#include "common/Fd.h"

// The folder itself, opened as it is (it is the caller's choice, not a name that came from outside).
CFd OpenRoot(const std::filesystem::path& folder);
// The folder at relative below root; with create, missing folders are made (mode 0700). Not open, with errno,
// when a part is a link or not a folder.
CFd OpenFolderBelow(const CFd& root, const std::filesystem::path& relative, bool create);
// A regular file at relative below root, for reading, opened without blocking (a FIFO or a device never holds it
// up) and checked on the open handle. Not open, with errno, when a part is a link or the file is not regular.
CFd OpenRegularFileBelow(const CFd& root, const std::filesystem::path& relative);
