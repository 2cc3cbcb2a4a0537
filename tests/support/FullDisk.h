// A disk that has no room left, stood for by a file-size limit of one byte on the whole process: while it lives, a
// write that would take a file past its first byte fails with EFBIG, where one on a full disk fails with ENOSPC,
// instead of raising SIGXFSZ.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

class FullDisk {
 public:
  FullDisk() {
    m_previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    const rlimit full{1, m_previous.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    ::signal(SIGXFSZ, m_previousSignal);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit m_previous{};
  sighandler_t m_previousSignal;
};
