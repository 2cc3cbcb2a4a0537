// One transfer of several runs of the log transfer program into one folder, as the HTTP file query starts it:
// it has ended when the last run has, and has succeeded only when every run did.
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
    int told = 0;
    const std::shared_ptr<CLogTransfer> transfer = CLogTransfer::Start(
        nullptr, settings, {TransferRequest{}, TransferRequest{}}, [&](const TransferEnd&) { ++told; });
    ASSERT_TRUE(transfer);
    ASSERT_EQ(runner.Starts().size(), 2u);
    QSignalSpy ended(transfer.get(), &CLogTransfer::ended);
    for (const auto& [run, code] : c.ends) {
      EXPECT_TRUE(transfer->IsRunning());
      EXPECT_TRUE(ended.isEmpty());
      runner.End(run, code);
    }
    EXPECT_FALSE(transfer->IsRunning());
    EXPECT_EQ(transfer->Succeeded(), c.succeeded);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0][0].toBool(), c.succeeded);
    EXPECT_EQ(told, 2);  // each run's end is told as well
  }
}

}  // namespace
