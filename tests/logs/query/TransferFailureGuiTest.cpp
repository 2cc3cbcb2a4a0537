// A log transfer that fails while its query waits for the program to begin copying is told over the viewer
// that opens after the wait, never under it; a failure while the viewer is open comes over it too.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "logs/query/LogQueryDlgs.h"
#include "res/ids/LogQueryIds.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/TestContext.h"

namespace {

using namespace ids;

// The alarm query, which always waits before its viewer; the viewer is a modal window that runs whileOpen
// and closes a moment later.
class AlarmQuery : public CWarnLogQueryDlg {
 public:
  using CWarnLogQueryDlg::CWarnLogQueryDlg;
  QDialog* viewer = nullptr;
  std::function<void()> whileOpen;

 protected:
  void OpenViewer(const LogCondition&, std::shared_ptr<const CLogTransfer>) override {
    QDialog window(this);
    viewer = &window;
    if (whileOpen) QTimer::singleShot(0, &window, whileOpen);
    QTimer::singleShot(300, &window, &QDialog::accept);
    window.exec();
    viewer = nullptr;
  }
};

TEST(TransferFailureTest, AFailureDuringTheWaitIsToldOverTheViewer) {
  CMachineManager store;
  store.CreateDefaultGroups();
  store.GetPurView()->m_bReadLog = 1;
  auto machine = std::make_unique<CMachineItem>(&store);
  machine->m_dwIp = *ParseIp("10.0.3.1");
  machine->m_nGroup = 3;
  store.GetGroupRule(3)->m_nUsed = 1;
  store.AddMachine(std::move(machine));
  LinkCapture capture;
  TestContext context{store, capture.link};
  FakeTransferRunner runner;
  context.m_context.m_consoleOnServer = 0;
  AlarmQuery dialog(context.m_context, -1, 0xFFFFFFFF);
  // Each box, and whether the viewer was the window on top when it came.
  std::vector<std::pair<QString, bool>> boxes;
  const BoxResponder previous = SetMessageBoxResponder([&](const BoxRequest& box) {
    boxes.emplace_back(box.text, dialog.viewer && QApplication::activeModalWidget() == dialog.viewer);
    return QMessageBox::Ok;
  });
  const QString failed = Str(IDS_TRANSFER_FAILED).replace(QStringLiteral("%d"), QStringLiteral("3"));
  FindById<QLineEdit>(&dialog, IDC_QUERY_TEXT)->setText(QStringLiteral("10.0.3.1"));
  const auto start = [&] { FindById<QPushButton>(&dialog, IDC_QUERY_START)->click(); };

  start();
  ASSERT_TRUE(dialog.Waiting());
  ASSERT_EQ(runner.Starts().size(), 1u);
  runner.End(0, 3);  // within the wait
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
  EXPECT_EQ(boxes, (std::vector<std::pair<QString, bool>>{{failed, true}}));

  // A failure while the viewer is open, also one of an earlier start's transfer.
  boxes.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.viewer; }, 5000));
  dialog.whileOpen = [&] { runner.End(0, 3); };
  start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
  EXPECT_EQ(boxes, (std::vector<std::pair<QString, bool>>{{failed, true}}));
  SetMessageBoxResponder(previous);
}

}  // namespace
