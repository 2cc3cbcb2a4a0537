// The one owner of an open file descriptor: it closes the descriptor once, when it goes or is closed, and moves
// but is never copied, so that no path of a caller leaks a file or closes it twice.
#pragma once

#include <functional>
#include <utility>

class CFd {
 public:
  // How the descriptor is closed: ::close, unless the opener gave one of its own (a test's share whose close
  // waits). Returns what close returns.
  using Closer = std::function<int(int fd)>;

  CFd() = default;
  explicit CFd(int fd, Closer closer = {}) : m_fd(fd), m_closer(std::move(closer)) {}
  CFd(CFd&& other) noexcept;
  CFd& operator=(CFd&& other) noexcept;
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  ~CFd() { Close(); }

  int Get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Closes the descriptor now, if it is open: false when close failed (a write the file system could not complete
  // shows there).
  bool Close();
  // Gives the descriptor up unclosed, to a caller that closes it; the handle is then not open.
  int Release();

 private:
  int m_fd = -1;
  Closer m_closer;
};
