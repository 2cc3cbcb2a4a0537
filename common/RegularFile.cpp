/*
 * Opens a path read-only and keeps the descriptor only if fstat reports a regular file.
 */
#include "common/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

CFd OpenRegularFile(const std::filesystem::path& path) {
  CFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file && (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) file.Close();
  return file;
}
