/*
 * Reads a file whole into memory, and replaces a file by filling a temporary one beside it and
 * renaming that over the target. The overload that takes content hands WriteFully to the general
 * one as its filler.
 */
#include "common/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/RegularFile.h"

std::optional<std::string> ReadWholeFile(const std::string& path, struct stat* info) {
  // A FIFO in the file's place cannot hold the caller.
  const CFd file = OpenRegularFile(path);
  if (!file) return std::nullopt;
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) return std::nullopt;
  std::string content;
  // The size only sets the space reserved; the loop runs until read returns 0, so a file that has
  // grown since fstat is not cut short.
  content.reserve(static_cast<size_t>(status.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(file.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  if (info) *info = status;
  return content;
}

bool WriteFully(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const FileFiller& fill, mode_t mode, bool sync) {
  // The name stays in path's directory because rename cannot cross file systems.
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  CFd file(mkstemp(name.data()));
  if (!file) return false;
  bool ok = fchmod(file.Get(), mode) == 0 && fill(file.Get());
  ok = ok && (!sync || fsync(file.Get()) == 0);
  // A share reports a write it could not complete at the close.
  ok = file.Close() && ok;
  ok = ok && rename(name.data(), path.c_str()) == 0;
  // Reached after a failed rename too, when the temporary file still exists.
  if (!ok) unlink(name.data());
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  return WriteFileAtomically(
      path, [content](int fd) { return WriteFully(fd, content.data(), content.size()); }, mode);
}
