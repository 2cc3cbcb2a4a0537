// The owner of a descriptor: each descriptor is closed once, by whoever owns it last, and a failed close is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <utility>

#include "common/Fd.h"

namespace {

// Descriptors of a pipe's read end, each closed through a closer that counts its closes.
class CountedFds {
 public:
  ~CountedFds() {
    for (const auto& [fd, closes] : m_closes) {
      if (closes == 0) ::close(fd);
    }
  }
  CFd Open() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    m_closes[ends[0]] = 0;
    return CFd(ends[0], [this](int fd) {
      ++m_closes[fd];
      return ::close(fd);
    });
  }
  int Closes(int fd) const { return m_closes.at(fd); }

 private:
  std::map<int, int> m_closes;
};

TEST(Fd, EachDescriptorIsClosedOnceByItsLastOwner) {
  struct Case {
    const char* name;
    // Does something with two open handles; what they then hold is looked at, and how often each descriptor
    // was closed once both handles have gone.
    std::function<void(CFd& a, CFd& b)> act;
    bool aHolds;
    bool bHolds;
    int closesOfA;
    int closesOfB;
  };
  const Case cases[] = {
      {"both go", [](CFd&, CFd&) {}, true, true, 1, 1},
      {"closed first, then gone", [](CFd& a, CFd&) { EXPECT_TRUE(a.Close()); }, false, true, 1, 1},
      {"closed twice", [](CFd& a, CFd&) { EXPECT_TRUE(a.Close() && a.Close()); }, false, true, 1, 1},
      {"moved into a new owner", [](CFd& a, CFd&) { CFd owner(std::move(a)); }, false, true, 1, 1},
      {"moved over an open one", [](CFd& a, CFd& b) { b = std::move(a); }, false, true, 1, 1},
      {"moved onto itself", [](CFd& a, CFd&) { a = std::move(*&a); }, true, true, 1, 1},
      {"given up", [](CFd& a, CFd&) { ::close(a.Release()); }, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedFds fds;
    int a = -1;
    int b = -1;
    {
      CFd first = fds.Open();
      CFd second = fds.Open();
      a = first.Get();
      b = second.Get();
      c.act(first, second);
      EXPECT_EQ(static_cast<bool>(first), c.aHolds);
      EXPECT_EQ(static_cast<bool>(second), c.bHolds);
    }
    EXPECT_EQ(fds.Closes(a), c.closesOfA);
    EXPECT_EQ(fds.Closes(b), c.closesOfB);
  }
}

TEST(Fd, AFailedCloseIsToldAndLeavesTheHandleClosed) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[1]);
  CFd fd(ends[0], [](int fd) {
    ::close(fd);
    return -1;  // as a close that could not write what was buffered
  });
  EXPECT_FALSE(fd.Close());
  EXPECT_FALSE(fd);
  // Nothing more to close: nothing fails.
  EXPECT_TRUE(fd.Close());
}

}  // namespace
