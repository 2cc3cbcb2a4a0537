// One transfer of several runs of the log transfer program into one folder, as the HTTP file query starts it:
// it has ended when the last run has, and has succeeded only when every run did; each run's end is told.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/AnsiCodec.h"
#include "console/session/ConsoleSettings.h"
#include "logs/transfer/LogTransfer.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(LogTransferTest, EndsWithItsLastRunAndSucceedsOnlyWhenEveryRunDid) {
  TempFolder folder;
  CConsoleSettings settings(FromUtf8(folder.Path()), FromUtf8(folder.Path()));
  const struct {
    const char* name;
    std::vector<std::pair<size_t, int>> ends;  // the runs in the order they end, and their codes
    bool succeeded;
  } cases[] = {
      {"both succeed", {{0, 0}, {1, 0}}, true},
      {"the first fails", {{0, 3}, {1, 0}}, false},
      {"the second fails, and ends first", {{1, 3}, {0, 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTransferRunner runner;
    const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
    QSignalSpy told(transfer.get(), &CLogTransfer::runEnded);
    ASSERT_TRUE(transfer->Start(nullptr, settings, {TransferRequest{}, TransferRequest{}}));
    ASSERT_EQ(runner.Starts().size(), 2u);
    for (const auto& [run, code] : c.ends) {
      EXPECT_TRUE(transfer->IsRunning());
      runner.End(run, code);
    }
    EXPECT_FALSE(transfer->IsRunning());
    EXPECT_EQ(transfer->Succeeded(), c.succeeded);
    // Each run's end is told, with its code, in the order they ended.
    ASSERT_EQ(told.size(), 2);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(told[i][0].value<TransferEnd>().exitCode, c.ends[i].second);
  }
}

TEST(LogTransferTest, ARunThatDoesNotStartStartsNoneAfterItAndThoseBeforeItAreStillTold) {
  TempFolder folder;
  CConsoleSettings settings(FromUtf8(folder.Path()), FromUtf8(folder.Path()));
  // A runner whose second start fails.
  struct SecondFails : FakeTransferRunner {
    bool Start(QWidget* parent, const QString& program, const QStringList& arguments, EndHandler onEnd) override {
      const bool started = FakeTransferRunner::Start(parent, program, arguments, std::move(onEnd));
      return started && Starts().size() < 2;
    }
  } runner;
  const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Create();
  QSignalSpy told(transfer.get(), &CLogTransfer::runEnded);
  EXPECT_FALSE(transfer->Start(nullptr, settings, {TransferRequest{}, TransferRequest{}, TransferRequest{}}));
  EXPECT_EQ(runner.Starts().size(), 2u);
  EXPECT_TRUE(transfer->IsRunning());
  runner.End(0, 0);
  EXPECT_FALSE(transfer->IsRunning());
  EXPECT_EQ(told.size(), 1);
}

}  // namespace
