// A share that hangs, stood for by the log readers' opener: while the hold lives, every open of a log folder's
// file waits until the test releases them. Should the console itself wait for a held open, the hold gives up
// after a minute and lets every open go on, so that the test ends, and Release says that it had to. It puts itself in
// place of the opener while it lives; what opens through it must have ended before it goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "common/RegularFile.h"
#include "logs/records/DayFolders.h"

class HeldLogOpens {
 public:
  HeldLogOpens() {
    SetDayFileOpener([this](const std::filesystem::path& path) { return Open(path); });
  }
  ~HeldLogOpens() {
    Release();
    SetDayFileOpener({});
  }
  HeldLogOpens(const HeldLogOpens&) = delete;
  HeldLogOpens& operator=(const HeldLogOpens&) = delete;

  // An open waits now.
  bool Holding() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waiting > 0;
  }
  // Lets every open go on, now and later: true when one had gone on already because the hold gave up.
  bool Release() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
    m_changed.notify_all();
    return m_gaveUp;
  }

 private:
  static constexpr std::chrono::minutes kLimit{1};

  CFd Open(const std::filesystem::path& path) {
    {
      std::unique_lock<std::mutex> hold(m_lock);
      ++m_waiting;
      if (!m_changed.wait_for(hold, kLimit, [this] { return m_released; })) m_gaveUp = m_released = true;
      --m_waiting;
    }
    return OpenRegularFile(path);
  }

  mutable std::mutex m_lock;  // covers what follows
  std::condition_variable m_changed;
  int m_waiting = 0;
  bool m_released = false;
  bool m_gaveUp = false;
};
