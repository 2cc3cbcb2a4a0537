// The single-instance guard: a second start asks the first to show itself; held, stale and released locks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <fstream>

#include "platform/SingleInstance.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using Start = CSingleInstance::Start;

// Plays two starts of the program against each other in one temporary folder. The first guard
// takes a lock file and listens on a local socket; a later Acquire that finds the lock held asks
// over that socket and reports whether the holder showed itself. RunningConsole supplies a holder
// that can answer, since its thread runs an event loop, while guards made directly on the test
// thread hold the lock but stay silent. Other tests leave stale files behind or speak to the
// socket directly.
class SingleInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "platform_SingleInstanceTest";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  }

  QString Folder() const { return QString::fromStdString(m_folder.Path()); }

  TempFolder m_folder;
};

// A running console: its guard lives on a thread of its own with an event loop, as the first process's
// UI thread would be.
class RunningConsole {
 public:
  RunningConsole(const QString& folder, bool shows) {
    m_thread.start();
    m_context.moveToThread(&m_thread);
    // The blocking call returns after the guard was created and Acquire finished on the other
    // thread, so "start" is set when the constructor ends and the captured references stay valid.
    QMetaObject::invokeMethod(
        &m_context,
        [&] {
          m_guard = std::make_unique<CSingleInstance>(CSingleInstance::kDefaultName, folder);
          // "shows" is copied because the handler runs long after the constructor's parameters are
          // gone.
          m_guard->SetShowHandler([this, shows] {
            ++showRequests;
            return shows;
          });
          start = m_guard->Acquire();
        },
        Qt::BlockingQueuedConnection);
  }
  ~RunningConsole() {
    // The guard is destroyed on the thread it lives on, and before quit: without a running event
    // loop this blocking call would never return.
    QMetaObject::invokeMethod(
        &m_context, [&] { m_guard.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
  }

  // Starts as a failure, so a guard that never ran can't pass for the first one.
  Start start = Start::HeldNoAnswer;
  // Atomic because the guard's thread counts while the test thread reads.
  std::atomic<int> showRequests{0};

 private:
  QThread m_thread;
  QObject m_context;
  std::unique_ptr<CSingleInstance> m_guard;
};

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToShowItself) {
  RunningConsole first(Folder(), true);
  ASSERT_EQ(first.start, Start::First);
  CSingleInstance second(CSingleInstance::kDefaultName, Folder());
  EXPECT_EQ(second.Acquire(), Start::ShownOther);
  EXPECT_FALSE(second.IsHeld());
  EXPECT_EQ(first.showRequests, 1);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotShowItselfGivesHeldNoAnswer) {
  RunningConsole first(Folder(), false);  // e.g. still at its login dialog
  ASSERT_EQ(first.start, Start::First);
  CSingleInstance second(CSingleInstance::kDefaultName, Folder());
  EXPECT_EQ(second.Acquire(), Start::HeldNoAnswer);
  // The request did arrive; the handler's false is what turns the answer into HeldNoAnswer.
  EXPECT_EQ(first.showRequests, 1);
}

TEST_F(SingleInstanceTest, AHolderThatNeverAnswersGivesHeldNoAnswerInTime) {
  CSingleInstance first(CSingleInstance::kDefaultName, Folder());
  ASSERT_EQ(first.Acquire(), Start::First);  // listens, but this thread never runs its event loop
  CSingleInstance second(CSingleInstance::kDefaultName, Folder());
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(200ms), Start::HeldNoAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2000ms);

  // A live holder of the lock without any socket: the same.
  first.Release();
  // Takes the guard's lock file by its literal name, so a holder exists but nothing listens.
  QLockFile bare(QString::fromStdString(m_folder / "DT_KVR_2005_NAME_QX_CLIENT.lock"));
  ASSERT_TRUE(bare.tryLock(0));
  EXPECT_EQ(second.Acquire(100ms), Start::HeldNoAnswer);
}

TEST_F(SingleInstanceTest, TheLockOfAConsoleThatEndedIsTakenOver) {
  CSingleInstance guard(CSingleInstance::kDefaultName, Folder());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QLockFile lock(guard.LockPath());
    // _exit skips destructors, so QLockFile can't remove its file and the lock names a process
    // that has ended.
    _exit(lock.tryLock(0) ? 0 : 1);  // ends without giving the lock up
  }
  int status = 0;
  // Waiting also reaps the child; until then its process number would still exist and the lock
  // would look held.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(QFile::exists(guard.LockPath()));
  // An ordinary file at the socket's path would make listening fail unless the guard removes it
  // first.
  std::ofstream(guard.SocketPath().toStdString()) << "left behind";

  ASSERT_EQ(guard.Acquire(), Start::First);
  EXPECT_TRUE(guard.IsHeld());
  QLocalSocket probe;
  probe.connectToServer(guard.SocketPath());
  EXPECT_TRUE(probe.waitForConnected(1000));  // listening in place of the leftover file
}

TEST_F(SingleInstanceTest, AReleasedLockLetsTheNextStartBeFirst) {
  {
    RunningConsole first(Folder(), true);
    ASSERT_EQ(first.start, Start::First);
  }
  CSingleInstance next(CSingleInstance::kDefaultName, Folder());
  EXPECT_EQ(next.Acquire(), Start::First);
  EXPECT_TRUE(next.IsHeld());
}

TEST_F(SingleInstanceTest, OtherRequestsAreNotShowRequests) {
  RunningConsole first(Folder(), true);
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(m_folder / "DT_KVR_2005_NAME_QX_CLIENT.sock"));
  ASSERT_TRUE(client.waitForConnected(1000));
  client.write("hello\n");
  ASSERT_TRUE(client.waitForReadyRead(2000));
  // An unknown request gets the reply "busy" and must not reach the show handler.
  EXPECT_EQ(client.readLine(), "busy\n");
  EXPECT_EQ(first.showRequests, 0);
}

}  // namespace
