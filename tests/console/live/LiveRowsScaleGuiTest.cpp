// The real-time views at the sizes large sites run: after a burst of records every machine's rows show its
// latest records in order, as the view is told of them (its model), the ninth in the oldest slot; and records
// from the event link keep reaching the views while a modal dialog is open.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "link/EventLink.h"
#include "link/RequestComposer.h"
#include "tests/support/NumberedMachines.h"

namespace {

constexpr int kGroups = 10;
constexpr uint64_t kTime = 127855960462330000ull;  // 2006-02-28 10:27:26
constexpr uint64_t kSecond = 10'000'000ull;

// Source port of a machine's record of round k; its time is the base plus the record's number in seconds.
int Port(int round) { return 1000 + round; }

class LiveRowsScaleTest : public ::testing::Test {
 protected:
  void Fill(int machines) {
    m_windows.Doc().ClearViews();
    m_store.RemoveAllMachines();
    AddNumberedMachines(m_store, machines, kGroups);
    m_windows.Doc().RebuildViews(m_store);
    m_windows.ConnectSinks(m_link);
  }

  // A web record of machine i; every eighth is placed by its address alone.
  static std::pair<PacketHeader, FieldList> Record(int machine, int round, uint64_t number) {
    std::pair<PacketHeader, FieldList> record;
    auto& [header, fields] = record;
    header.m_dwType = kRecordWeb;
    header.m_dwService = 10;
    header.m_dwIp = NumberedMachineIp(machine);
    if (number % 8 != 0) NumberedMachineMac(machine, header.m_Mac);
    header.m_Time = kTime + number * kSecond;
    AddStringField("tp",
                   "pc/00:11:22:33:44:01/66:77:88:99:AA:BB/10.0.0.1/10.0.0.9/6/" + std::to_string(Port(round)) + "/80",
                   fields);
    AddStringField("url", "/page" + std::to_string(round), fields);
    return record;
  }
  std::string Packet(int machine, int round, uint64_t number) {
    const auto [header, fields] = Record(machine, round, number);
    std::string packet;
    EXPECT_NE(m_composer.PackMessage(fields, packet, header.m_dwType, header.m_dwService, 0, 0, header.m_dwIp,
                                     header.m_Mac, 0, header.m_Time),
              0u);
    return packet;
  }

  static QString TimeText(uint64_t number) {
    const qint64 seconds = 26 + static_cast<qint64>(number);
    return QDateTime(QDate(2006, 2, 28), QTime(10, 27, 0)).addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss");
  }

  CMachineManager m_store;
  CLiveWindows m_windows;
  CEventLink m_link;
  CRequestComposer m_composer;
};

TEST_F(LiveRowsScaleTest, AfterABurstEveryMachineShowsItsLatestRecordsInOrder) {
  for (const int machines : {1000, 10000}) {
    SCOPED_TRACE(machines);
    Fill(machines);
    CLiveLogView& web = m_windows.Web();
    QWidget* frame = m_windows.FrameOf(&web);
    frame->resize(800, 600);
    frame->show();
    // Nine records a machine, the machines taken in a scattered order in each round, all in one burst (as the
    // event link routes them).
    constexpr int kRounds = CColumnTreeItem::kRingSize + 1;
    for (int round = 0; round < kRounds; ++round) {
      for (int k = 0; k < machines; ++k) {
        const int machine = static_cast<int>((static_cast<int64_t>(k) * 7919) % machines);
        const auto [header, fields] = Record(machine, round, static_cast<uint64_t>(round) * machines + machine);
        web.OnLiveRecord(header, fields);
      }
    }

    // What the view is told, once it has been.
    const CColumnTreeModel& model = web.Tree().Model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.HasPendingUpdates(); }, 5000));
    for (int machine = 0; machine < machines; ++machine) {
      const CColumnTreeItem* item = web.Tree().FindMachineByIp(NumberedMachineIp(machine));
      ASSERT_NE(item, nullptr) << machine;
      const QModelIndex index = web.Tree().indexFromItem(item);
      ASSERT_EQ(model.rowCount(index), CColumnTreeItem::kRingSize) << machine;
      for (int slot = 0; slot < CColumnTreeItem::kRingSize; ++slot) {
        // Slot 0 took the ninth record; the others keep records 2 to 8.
        const int round = slot == 0 ? kRounds - 1 : slot;
        const uint64_t number = static_cast<uint64_t>(round) * machines + machine;
        EXPECT_EQ(model.index(slot, 0, index).data().toString(), TimeText(number)) << machine << " " << slot;
        EXPECT_EQ(model.index(slot, 9, index).data().toString(), QString::number(Port(round))) << machine;
      }
      EXPECT_EQ(item->GetRingIndex(), 0);
    }
  }
}

TEST_F(LiveRowsScaleTest, RecordsKeepReachingTheViewsWhileAModalDialogIsOpen) {
  constexpr int kMachines = 1000;
  Fill(kMachines);
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  m_link.SetAddress("127.0.0.1");
  m_link.SetPort(server.serverPort());
  m_link.SetUserId(1);
  m_link.ConnectToServer();
  ASSERT_TRUE(server.waitForNewConnection(5000));
  std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

  CLiveLogView& web = m_windows.Web();
  int shownWhileModal = -1;
  QTimer::singleShot(0, [&] {
    QDialog dialog;
    dialog.setModal(true);
    QTimer::singleShot(0, &dialog, [&] {
      // Sent only now: whatever the views show came while the dialog was open.
      std::string packets;
      for (int machine = 0; machine < kMachines; ++machine) packets += Packet(machine, 0, machine + 1);
      peer->write(packets.data(), static_cast<qint64>(packets.size()));
      (void)QTest::qWaitFor(
          [&] {
            int shown = 0;
            for (int machine = 0; machine < kMachines; ++machine)
              shown += web.Tree().FindMachineByIp(NumberedMachineIp(machine))->childCount();
            shownWhileModal = shown;
            return shown == kMachines && !web.Tree().Model().HasPendingUpdates();
          },
          10000);
      dialog.accept();
    });
    dialog.exec();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWhileModal >= 0 && !QApplication::activeModalWidget(); }, 15000));
  EXPECT_EQ(shownWhileModal, kMachines);
}

}  // namespace
