/*
 * Moves, closes and gives up a descriptor, setting m_fd to -1 whenever the number is handed on, so
 * that a later Close or the destructor finds nothing left to close.
 */
#include "common/Fd.h"

#include <unistd.h>

#include <utility>

CFd::CFd(CFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_closer(std::move(other.m_closer)) {}

CFd& CFd::operator=(CFd&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_closer = std::move(other.m_closer);
  }
  return *this;
}

bool CFd::Close() {
  if (m_fd < 0) return true;
  const int fd = std::exchange(m_fd, -1);
  const Closer closer = std::move(m_closer);
  m_closer = nullptr;
  return (closer ? closer(fd) : ::close(fd)) == 0;
}

int CFd::Release() {
  m_closer = nullptr;
  return std::exchange(m_fd, -1);
}
