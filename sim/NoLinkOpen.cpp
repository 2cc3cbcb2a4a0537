/*
 * Walks a relative path one name at a time, holding each folder by its descriptor, so a folder
 * swapped during the walk cannot redirect the names after it. The file open sends the parent path
 * through the folder walk and opens only the last name itself.
 */
#include "sim/NoLinkOpen.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

CFd OpenRoot(const std::filesystem::path& folder) {
  return CFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

CFd OpenFolderBelow(const CFd& root, const std::filesystem::path& relative, bool create) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // A duplicate, so the walk can replace its own handle while root stays the caller's; an empty
  // relative path returns it as it is.
  CFd folder(::fcntl(root.Get(), F_DUPFD_CLOEXEC, 0));
  for (const auto& part : relative) {
    if (!folder) return folder;
    if (part.empty() || part == "." || part == ".." || part.has_root_directory()) {
      errno = EINVAL;
      return CFd();
    }
    int next = ::openat(folder.Get(), part.c_str(), kFlags);
    if (next < 0 && errno == ENOENT && create) {
      // EEXIST means another creator came first; the reopen below still rejects a link.
      if (::mkdirat(folder.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) return CFd();
      next = ::openat(folder.Get(), part.c_str(), kFlags);
    }
    const int failure = errno;
    folder = CFd(next);
    errno = failure;
  }
  return folder;
}

CFd OpenRegularFileBelow(const CFd& root, const std::filesystem::path& relative) {
  const std::filesystem::path name = relative.filename();
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return CFd();
  }
  const CFd folder = OpenFolderBelow(root, relative.parent_path(), false);
  if (!folder) return CFd();
  CFd file(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file && (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) {
    file.Close();
    errno = EINVAL;
  }
  return file;
}
