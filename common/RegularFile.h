// Opening a file that the console reads but did not choose the type of: the path may name a FIFO, a device or a
// folder, and its open would wait (a FIFO's waits for a writer) or read something that never ends.
#pragma once

#include <filesystem>

#include "common/Fd.h"

// A read-only descriptor of a regular file, opened without blocking and checked on the open handle, so that
// nothing swapped in after a check by name is read; not open for a missing file or anything but a regular one.
CFd OpenRegularFile(const std::filesystem::path& path);
