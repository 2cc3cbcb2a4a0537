#include "tests/support/FifoTrap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace {

// Far longer than any open or read of a file takes, even on a loaded machine.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kRetry = std::chrono::milliseconds(50);

}  // namespace

FifoTrap::FifoTrap(std::filesystem::path path) : m_path(std::move(path)) {
  m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
  if (m_made) m_watch = std::thread([this] { Watch(); });
}

FifoTrap::~FifoTrap() { Release(); }

bool FifoTrap::Release() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
  }
  m_changed.notify_all();
  if (m_watch.joinable()) m_watch.join();
  return m_sprung;
}

void FifoTrap::Watch() {
  std::unique_lock<std::mutex> hold(m_lock);
  const auto released = [this] { return m_released; };
  if (m_changed.wait_for(hold, kPatience, released)) return;
  m_sprung = true;
  // A read end kept open lets a writer's open return and takes what it writes; a write end opened and closed
  // again lets a reader's open return, and its reads then find the end.
  const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  do {
    const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    char buffer[4096];
    while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0) {
    }
  } while (!m_changed.wait_for(hold, kRetry, released));
  if (reader >= 0) ::close(reader);
}
