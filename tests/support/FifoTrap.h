// A FIFO in the place of a file that the code under test must not wait on. Opened as a file it would hold its
// caller until the other end opens (a writer for a reader's open, a reader for a writer's); so after a while the
// trap opens both ends itself, the call goes on and the test ends, and Release says that it had to.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

class FifoTrap {
 public:
  // Makes the FIFO at path (which must not exist) and arms the trap.
  explicit FifoTrap(std::filesystem::path path);
  ~FifoTrap();
  FifoTrap(const FifoTrap&) = delete;
  FifoTrap& operator=(const FifoTrap&) = delete;

  bool Made() const { return m_made; }
  // Disarms the trap: true when a call had waited on the FIFO and the trap let it go.
  bool Release();

 private:
  void Watch();

  const std::filesystem::path m_path;
  bool m_made = false;
  std::mutex m_lock;  // covers the two below
  std::condition_variable m_changed;
  bool m_released = false;
  bool m_sprung = false;
  std::thread m_watch;
};
