// The end of a log window's reader on a new login or the exit: a reader between its calls into the file system
// is stopped and joined, one inside such a call is let go, and one that was about to make a call when the stop
// came is let go too, never waited for while the call holds it.
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "logs/models/ReaderOwner.h"

namespace {

// A reader that looks at the stop, waits at a gate the test opens, then marks a call into the file system and
// stays in it until the test lets the call return.
class GatedReader : public QObject, public CReaderOwner {
 public:
  GatedReader() : CReaderOwner(static_cast<QObject&>(*this)) {
    m_running = true;
    m_thread = std::thread([this] {
      while (!m_stop) {
        m_atGate = true;
        m_gate.wait();
        m_inCall = true;
        m_callReturns.wait();
        m_inCall = false;
      }
      m_running = false;
    });
  }
  ~GatedReader() override {
    m_stop = true;
    Open();
    if (m_thread.joinable()) m_thread.join();
  }

  // The reader has looked at the stop and waits at the gate.
  bool AtGate() const { return m_atGate; }
  // Opens the gate and lets every call return.
  void Open() {
    OpenGateOnly();
    if (!m_callReturned.exchange(true)) m_callReturn.set_value();
  }
  void OpenGateOnly() {
    if (!m_gateOpened.exchange(true)) m_gateOpen.set_value();
  }
  bool InCall() const { return m_inCall; }

  bool IsReading() const override { return m_running; }
  bool ReaderRunning() const override { return m_running; }
  bool ReaderInFileCall() const override { return m_inCall; }
  void RequestStop() override { m_stop = true; }
  void StopAndJoin() override {
    m_stop = true;
    m_thread.join();
  }

 protected:
  void OnAbandon() override { m_stop = true; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_atGate{false};
  std::atomic<bool> m_inCall{false};
  std::atomic<bool> m_gateOpened{false};
  std::atomic<bool> m_callReturned{false};
  std::promise<void> m_gateOpen;
  std::promise<void> m_callReturn;
  std::shared_future<void> m_gate = m_gateOpen.get_future().share();
  std::shared_future<void> m_callReturns = m_callReturn.get_future().share();
  std::thread m_thread;
};

bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ReaderOwnerTest, AReaderThatEntersAFileCallAfterTheStopCameIsLetGoNotWaitedFor) {
  GatedReader reader;
  ASSERT_TRUE(WaitFor([&] { return reader.AtGate(); }));
  // The reader has looked at the stop and found none; the end comes before it marks its call.
  auto ended = std::async(std::launch::async, [&] { reader.EndNow(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  reader.OpenGateOnly();
  const bool returned = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  reader.Open();  // the call returns, so that the test ends either way
  ended.wait();
  EXPECT_TRUE(returned) << "the end waited for a reader held in a call into the file system";
  EXPECT_TRUE(reader.Abandoned());
}

TEST(ReaderOwnerTest, AReaderInsideAFileCallIsLetGoAndOneBetweenCallsIsJoined) {
  {
    GatedReader reader;
    ASSERT_TRUE(WaitFor([&] { return reader.AtGate(); }));
    reader.OpenGateOnly();
    ASSERT_TRUE(WaitFor([&] { return reader.InCall(); }));
    reader.EndNow();
    EXPECT_TRUE(reader.Abandoned());
  }
  {
    GatedReader reader;
    reader.RequestStop();
    reader.Open();
    ASSERT_TRUE(WaitFor([&] { return !reader.ReaderRunning(); }));
    reader.EndNow();
    EXPECT_FALSE(reader.Abandoned());
  }
}

}  // namespace
