// Live records from the server stand-in after an admin login over loopback: each kind lands in its own view
// under the machine it names, a machine's ring keeps its eight latest rows, a record of a machine the server
// does not know is shown nowhere, and a burst of records arrives whole.
#include <gtest/gtest.h>
#include <QFileInfo>

#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/live/LiveLogView.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NoteMessageView.h"
#include "link/MessageTypes.h"
#include "link/RecordText.h"
#include "link/RequestComposer.h"
#include "sim/LiveRecords.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimLoginTest.h"
#include "tests/support/TreeRows.h"

namespace {

using ViewOf = CLiveLogView& (CLiveWindows::*)() const;
struct KindCase {
  uint32_t kind;
  ViewOf view;  // null: the alarm window
};
const KindCase kKinds[] = {
    {kRecordWeb, &CLiveWindows::Web}, {kRecordMail, &CLiveWindows::Mail}, {kRecordChat, &CLiveWindows::Chat},
    {kRecordQQ, &CLiveWindows::QQ},   {kRecordGame, &CLiveWindows::Game}, {kRecordFile, &CLiveWindows::UpDown},
    {kRecordAlarm, nullptr},
};

constexpr int kSrcIpColumn = 1;
constexpr int kWebRemarkColumn = 12;
constexpr uint8_t kStrangerMac[6] = {0x02, 0x00, 0x5E, 0x10, 0x99, 0x99};

QString IpText(uint32_t ip) { return QString::fromStdString(IpToString(ip)); }

class LiveRecordsSimTest : public SimLoginTest {
 protected:
  void SetUp() override {
    SimLoginTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GE(machines.size(), 8u);
    // The stand-in sends records only to an event connection that has registered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return EventLinkRegistered(); }, kWaitMs));
  }

  bool EventLinkRegistered() const {
    for (const CSimServer::LogEntry& entry : server->Server().RequestLog()) {
      if (entry.link == CSimServer::Link::kEvent && entry.type == MSG_EVENT_REGISTER &&
          entry.outcome == CSimServer::Outcome::kHandled) {
        return true;
      }
    }
    return false;
  }

  // The stand-in's own push, with the machine at ip the only one on line so that the record names it.
  void PushFrom(uint32_t ip, uint32_t kind) {
    server->Server().WithData([ip](CSimData& data) {
      for (CMachineItem* machine : data.ActiveMachines()) machine->m_nOnline = machine->m_dwIp == ip ? 1 : 0;
    });
    ASSERT_TRUE(server->Server().PushLiveRecord(kind));
  }

  // A record of kind as the stand-in makes it for the machine at ip; an address the server does not know
  // gets a machine of its own with a MAC nobody has.
  LiveRecord MakeRecord(uint32_t kind, uint32_t ip) {
    LiveRecord record;
    server->Server().WithData([&](CSimData& data) {
      CMachineItem stranger(&data.Store());
      CMachineItem* machine = data.FindActiveByIp(ip);
      if (!machine) {
        stranger.m_dwIp = ip;
        stranger.SetMac(kStrangerMac);
        stranger.SetMachineName("STRANGER");
        machine = &stranger;
      }
      CLiveRecordMaker maker(++seed);
      EXPECT_TRUE(maker.Make(kind, {machine}, record));
    });
    return record;
  }
  std::string Pack(const LiveRecord& record) {
    std::string packet;
    EXPECT_NE(PackLiveRecord(composer, record, packet), 0u);
    return packet;
  }

  static int Rows(const CLiveLogView& view) { return CountRecordRows(view.Tree()); }
  QStringList AlarmLines() const { return live.Alarms().toPlainText().split(u'\n', Qt::SkipEmptyParts); }
  // Rows of every live view and alarm lines.
  int Shown() const {
    int shown = static_cast<int>(AlarmLines().size());
    for (const CLiveLogView* view : live.LiveViews()) shown += Rows(*view);
    return shown;
  }
  bool WaitShown(int count) const {
    return QTest::qWaitFor([&] { return Shown() == count; }, kWaitMs);
  }

  static QStringList Remarks(const CColumnTreeItem* machine) {
    QStringList remarks;
    for (int i = 0; i < machine->childCount(); ++i)
      remarks << CColumnTreeCtrl::ItemOf(machine->child(i))->Text(kWebRemarkColumn);
    return remarks;
  }

  CRequestComposer composer;
  uint32_t seed = 100;
};

TEST_F(LiveRecordsSimTest, EachKindLandsInItsOwnViewUnderTheMachineItNames) {
  std::vector<uint32_t> from;
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    // Machines spread over the groups.
    from.push_back(machines[k * machines.size() / std::size(kKinds)]);
    PushFrom(from.back(), kKinds[k].kind);
    ASSERT_TRUE(WaitShown(static_cast<int>(k) + 1)) << kKinds[k].kind;
  }

  // One row or line in each place, so none landed anywhere else.
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    SCOPED_TRACE(kKinds[k].kind);
    if (!kKinds[k].view) {
      const QStringList lines = AlarmLines();
      ASSERT_EQ(lines.size(), 1);
      EXPECT_TRUE(lines[0].contains(IpText(from[k]))) << lines[0].toStdString();
      continue;
    }
    const CLiveLogView& view = (live.*kKinds[k].view)();
    EXPECT_EQ(Rows(view), 1);
    const CColumnTreeItem* machine = view.Tree().FindMachineByIp(from[k]);
    ASSERT_NE(machine, nullptr);
    ASSERT_EQ(machine->childCount(), 1);
    EXPECT_EQ(CColumnTreeCtrl::ItemOf(machine->child(0))->Text(kSrcIpColumn), IpText(from[k]));
  }
}

TEST_F(LiveRecordsSimTest, TheNinthRecordOfAMachineReplacesItsOldestRow) {
  const uint32_t ip = machines[0];
  const auto push = [&](int n) {
    LiveRecord record = MakeRecord(kRecordWeb, ip);
    AddStringField("remark", "record " + std::to_string(n), record.fields);  // the later key wins
    server->Server().PushEvent(Pack(record));
  };
  for (int n = 1; n <= 8; ++n) push(n);
  ASSERT_TRUE(WaitShown(8));
  const CColumnTreeItem* machine = live.Web().Tree().FindMachineByIp(ip);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(Remarks(machine).join(u','), QStringLiteral("record 1,record 2,record 3,record 4,record 5,record 6,"
                                                        "record 7,record 8"));

  push(9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Remarks(machine).value(0) == u"record 9"; }, kWaitMs));
  EXPECT_EQ(Remarks(machine).join(u','), QStringLiteral("record 9,record 2,record 3,record 4,record 5,record 6,"
                                                        "record 7,record 8"));
  EXPECT_EQ(machine->GetRingIndex(), 0);
  EXPECT_EQ(Shown(), 8);
}

TEST_F(LiveRecordsSimTest, ARecordOfAMachineTheServerDoesNotKnowIsShownNowhere) {
  const uint32_t stranger = *ParseIp("10.99.99.99");
  std::string burst;
  for (const KindCase& kind : kKinds) {
    if (kind.view) burst += Pack(MakeRecord(kind.kind, stranger));
  }
  // A known machine's record behind them shows when they have been handled.
  burst += Pack(MakeRecord(kRecordWeb, machines[0]));
  server->Server().PushEvent(burst);

  ASSERT_TRUE(WaitShown(1));
  EXPECT_EQ(live.Web().Tree().FindMachineByIp(machines[0])->childCount(), 1);
  for (const CLiveLogView* view : live.LiveViews()) {
    EXPECT_EQ(view->Tree().FindMachineByIp(stranger), nullptr);
    EXPECT_EQ(view->Tree().FindMachineByMac(kStrangerMac), nullptr);
  }
  EXPECT_EQ(Shown(), 1);
}

TEST_F(LiveRecordsSimTest, EveryRecordOfABurstArrives) {
  constexpr size_t kMachines = 6;
  std::string burst;
  for (size_t m = 0; m < kMachines; ++m) {
    for (const KindCase& kind : kKinds) burst += Pack(MakeRecord(kind.kind, machines[m]));
  }
  server->Server().PushEvent(burst);

  ASSERT_TRUE(WaitShown(static_cast<int>(kMachines * std::size(kKinds)))) << Shown();
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    if (!kind.view) {
      EXPECT_EQ(AlarmLines().size(), static_cast<qsizetype>(kMachines));
      continue;
    }
    const CLiveLogView& view = (live.*kind.view)();
    for (size_t m = 0; m < kMachines; ++m) {
      const CColumnTreeItem* machine = view.Tree().FindMachineByIp(machines[m]);
      ASSERT_NE(machine, nullptr);
      EXPECT_EQ(machine->childCount(), 1) << IpText(machines[m]).toStdString();
    }
  }

  CLiveLogView& web = live.Web();
  web.Tree().expandAll();
  CLogChildFrame* frame = live.FrameOf(&web);
  ASSERT_NE(frame, nullptr);
  const QString path = SaveScreenshot(*frame, QStringLiteral("live-records-web"), QSize(1100, 600));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_GT(QFileInfo(path).size(), 1000);
  frame->hide();
}

}  // namespace
