// Whole-file reads and writes; a write replaces the file atomically, so readers and a crash never see
// half a file.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct stat;

// The file's content, or nullopt when it cannot be read (missing, not a regular file, no right to read). With info,
// also the status of the file that was read.
std::optional<std::string> ReadWholeFile(const std::string& path, struct stat* info = nullptr);
// Writes content to a temporary file beside path, flushes it to disk and renames it over path.
// On failure path is left as it was and no temporary file remains.
bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode = 0600);
// The same with the content that fill writes into the temporary file's descriptor; fill returns false when a write
// failed. Without sync the file is not flushed to disk before the rename: a failed write or close still leaves path
// as it was, but a crash soon after may leave it empty.
using FileFiller = std::function<bool(int fd)>;
bool WriteFileAtomically(const std::string& path, const FileFiller& fill, mode_t mode, bool sync = true);
// Writes all size bytes to fd, going on after a signal; false when a write fails.
bool WriteFully(int fd, const void* data, size_t size);
