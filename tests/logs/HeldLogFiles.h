// A share that hangs, stood for by the log readers' opener: while the hold lives, every open of a log folder's
// file, or every close of one, waits until the test releases them. Should the console itself wait for a held
// call, the hold gives up after a minute and lets every call go on, so that the test ends, and Release says that
// it had to. It puts itself in place of the opener while it lives; what opens through it must have ended, its
// files closed, before it goes.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "common/RegularFile.h"
#include "logs/records/DayFolders.h"

class HeldLogFiles {
 public:
  // The call that waits.
  enum class Call { kOpen, kClose };

  explicit HeldLogFiles(Call held = Call::kOpen) : m_held(held) {
    SetDayFileOpener([this](const std::filesystem::path& path) { return Open(path); });
  }
  ~HeldLogFiles() {
    Release();
    SetDayFileOpener({});
  }
  HeldLogFiles(const HeldLogFiles&) = delete;
  HeldLogFiles& operator=(const HeldLogFiles&) = delete;

  // A held call waits now.
  bool Holding() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waiting > 0;
  }
  // Lets every held call go on, now and later: true when one had gone on already because the hold gave up.
  bool Release() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
    m_changed.notify_all();
    return m_gaveUp;
  }

 private:
  static constexpr std::chrono::minutes kLimit{1};

  CFd Open(const std::filesystem::path& path) {
    if (m_held == Call::kOpen) Wait();
    CFd file = OpenRegularFile(path);
    if (m_held == Call::kOpen || !file) return file;
    return CFd(file.Release(), [this](int fd) {
      Wait();
      return ::close(fd);
    });
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_waiting;
    if (!m_changed.wait_for(hold, kLimit, [this] { return m_released; })) m_gaveUp = m_released = true;
    --m_waiting;
  }

  const Call m_held;
  mutable std::mutex m_lock;  // covers what follows
  std::condition_variable m_changed;
  int m_waiting = 0;
  bool m_released = false;
  bool m_gaveUp = false;
};
