// The records of the server stand-in, stored: the live records it makes for the demo machines, written as day
// files with its writer, are every one listed by the record viewer under its machine's address with the host of
// its connection, and its alarms by the alarm viewer with their full names.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include "common/MachineControl.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/EditListCtrl.h"
#include "logs/records/LogViewerKind.h"
#include "logs/viewers/LookLogDlg.h"
#include "logs/viewers/WarnLogLookDlg.h"
#include "sim/DemoData.h"
#include "sim/LiveRecords.h"
#include "sim/SimData.h"
#include "tests/logs/StoredLogs.h"

namespace {

TEST(StoredStandInRecords, EveryRecordOfTheStandInIsListedUnderItsMachine) {
  CSimData data;
  FillDemoData(data);
  const std::vector<CMachineItem*> machines = data.ActiveMachines();
  ASSERT_FALSE(machines.empty());
  std::set<QString> addresses;
  for (const CMachineItem* machine : machines) addresses.insert(QString::fromStdString(IpToString(machine->m_dwIp)));

  stored::QueryFolder folder;
  CLiveRecordMaker maker(11);
  std::vector<LiveRecord> records;
  std::vector<LiveRecord> alarms;
  for (int i = 0; i < 70; ++i) {
    LiveRecord record;
    ASSERT_TRUE(maker.Make(maker.NextKind(), machines, record));
    record.time = stored::kNoon + uint64_t(i) * 10'000'000;
    (record.kind == kRecordAlarm ? alarms : records).push_back(std::move(record));
  }
  ASSERT_TRUE(folder.Days().Append("20240115", ".data", records));
  ASSERT_TRUE(folder.Days().Append("20240115", ".warn", alarms));

  const LogCondition condition = stored::WholeDay(folder.Path());

  CLookLogDlg viewer(nullptr, false, condition, nullptr);
  CWarnLogLookDlg alarmViewer(nullptr, condition, nullptr);
  QSignalSpy viewerEnded(&viewer.Core(), &CLogViewerCore::readerEnded);
  QSignalSpy alarmsEnded(&alarmViewer.Core(), &CLogViewerCore::readerEnded);
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewerEnded.size() == 1 && alarmsEnded.size() == 1; }, 20000));

  ASSERT_EQ(viewer.List()->rowCount(), static_cast<int>(records.size()));
  for (int row = 0; row < viewer.List()->rowCount(); ++row) {
    EXPECT_TRUE(addresses.count(viewer.List()->item(row, record_row::kIp + 1)->text())) << row;
    EXPECT_FALSE(viewer.List()->item(row, record_row::kHost + 1)->text().isEmpty()) << row;
  }
  ASSERT_EQ(alarmViewer.List()->rowCount(), static_cast<int>(alarms.size()));
  for (int row = 0; row < alarmViewer.List()->rowCount(); ++row) {
    std::string name;
    ASSERT_TRUE(CLogFilter::GetServiceName(alarms[row].service, name));
    EXPECT_EQ(alarmViewer.List()->item(row, alarm_row::kService + 1)->text().toStdU16String(), FromAnsi(name));
  }
}

}  // namespace
