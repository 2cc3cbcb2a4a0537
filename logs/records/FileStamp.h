// Which copy of a file a reader read. A transfer replaces a day's file by renaming a whole new copy over it,
// which gives the name another inode; a server that rewrites a file in place changes its size or its time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file open at fd; of the file at path (a call into the file system, which does not open it).
// None when it cannot be had.
std::optional<FileStamp> StampOf(int fd);
std::optional<FileStamp> StampOf(const std::filesystem::path& path);
