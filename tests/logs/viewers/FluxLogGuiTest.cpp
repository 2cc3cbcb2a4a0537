// The flux statistics window over day files written by the stand-in's writer: the texts of its cells, the sort
// by number and by text, the close that waits for the reader, a transfer that still fills the folder (and renames
// a newer copy over a day there before it), and its text and workbook exports.
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/ConsoleSettings.h"
#include "logs/models/FluxModel.h"
#include "logs/records/LogFilter.h"
#include "logs/transfer/LogTransfer.h"
#include "logs/viewers/FluxLogDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "sim/DayFiles.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/logs/HeldLogFiles.h"
#include "tests/support/BoxLog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkbookReader.h"

namespace {

using namespace ids;

constexpr uint64_t kAllMachines = uint64_t{1} << CLogFilter::kAllMachinesBit;

FluxStat Stat(const char* ip, const char* name, uint64_t bytes, uint32_t clicks, uint64_t onlineMs) {
  FluxStat stat;
  stat.ip = *ParseIp(ip);
  stat.name = name;
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::memcpy(stat.mac, mac, 6);
  stat.bytes = bytes;
  stat.clicks = clicks;
  stat.onlineMs = onlineMs;
  return stat;
}

std::string ReadBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FluxLogTest : public ::testing::Test {
 protected:
  LogCondition Query() const {
    LogCondition condition;
    condition.serviceMask = kAllMachines;
    condition.folder = m_folder.Path();
    condition.start = CDayFiles::FileTime(2024, 1, 14);
    condition.end = CDayFiles::FileTime(2024, 1, 15, 23, 59, 59);
    return condition;
  }
  // The window, shown, once its reader has ended.
  std::unique_ptr<CFluxLogDlg> Open() {
    auto window = std::make_unique<CFluxLogDlg>(nullptr, Query(), nullptr);
    QSignalSpy ended(&window->Model(), &CFluxModel::readerEnded);
    window->show();
    EXPECT_TRUE(ended.wait(20000));
    return window;
  }
  static QString Cell(const CFluxLogDlg& window, int row, int column) {
    return window.Model().index(row, column).data().toString();
  }
  static QStringList Column(const CFluxLogDlg& window, int column) {
    QStringList texts;
    for (int row = 0; row < window.Model().rowCount(); ++row) texts << Cell(window, row, column);
    return texts;
  }
  // Clicks an export button and answers its save dialog with path.
  static void SaveAs(QWidget& window, int button, const QString& path, const QString& filter) {
    DialogAnswerer answer;
    AnswerSaveDialog(answer, path, [&](QFileDialog& files) { EXPECT_EQ(files.nameFilters(), QStringList{filter}); });
    QTest::mouseClick(FindById<QPushButton>(&window, button), Qt::LeftButton);
    EXPECT_TRUE(answer.Done());
  }

  TempFolder m_folder;
  CDayFiles m_days{m_folder.Path()};
  TempFolder m_target;
  BoxLog m_boxes;
};

TEST_F(FluxLogTest, TheCellsShowTrafficAndOnlineTimeInTheirUnitsAndTheTotalsFollow) {
  ASSERT_TRUE(m_days.WriteFlux("20240114", {Stat("10.0.0.1", "front", 3 * (uint64_t{1} << 29), 7, 3'723'000)}));
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "renamed", 1536, 3, 0)}));
  auto window = Open();
  EXPECT_EQ(window->windowTitle(), Str(IDS_FLUX_CAPTION));
  EXPECT_EQ(window->List()->model()->headerData(4, Qt::Horizontal).toString(), QString::fromUtf8("当天流量"));
  ASSERT_EQ(window->Model().rowCount(), 4);
  const QStringList firstDay = {
      "0",       "10.0.0.1", "front", "00:1A:2B:3C:4D:5E", "1 G: 512M:0 K", "7", QString::fromUtf8("1小时:02分钟:03秒"),
      "20240114"};
  const QStringList heading = {"2", QString::fromUtf8("总计统计信息"), "", "", "", "", "", ""};
  const QStringList total = {"3",
                             "10.0.0.1",
                             "front",
                             "00:1A:2B:3C:4D:5E",
                             "1 G: 512M:1 K",
                             "10",
                             QString::fromUtf8("1小时:02分钟:03秒"),
                             "20240114~20240115"};
  for (int column = 0; column < CFluxModel::kColumns; ++column) {
    EXPECT_EQ(Cell(*window, 0, column), firstDay[column]) << column;
    EXPECT_EQ(Cell(*window, 2, column), heading[column]) << column;
    EXPECT_EQ(Cell(*window, 3, column), total[column]) << column;
  }
  EXPECT_EQ(Cell(*window, 1, 4), "0 G: 0M:1 K");
  (void)SaveScreenshot(*window, "flux-log", QSize(1100, 300));
}

TEST_F(FluxLogTest, NumbersSortAsNumbersAndTheFirstClickOnTheSerialTurnsItRound) {
  const uint64_t gib = uint64_t{1} << 30;
  ASSERT_TRUE(m_days.WriteFlux(
      "20240115", {Stat("10.0.0.9", "b", 10 * gib, 9, 3'600'000), Stat("10.0.0.10", "A", 2 * gib, 10, 36'000'000),
                   Stat("10.0.0.2", "c", 0, 100, 600'000)}));
  auto window = Open();
  // The list starts sorted by serial, ascending: the first click on it sorts descending.
  window->OnColumnClick(0);
  EXPECT_EQ(Column(*window, 0), (QStringList{"6", "5", "4", "3", "2", "1", "0"}));
  // Rows 0 to 2 are the machines' days, 3 the totals heading and 4 to 6 the totals of 10.0.0.2, .9 and .10. Each
  // case starts from the serial order (another column sorts ascending first); equal rows keep their order.
  struct Case {
    int column;
    QStringList serials;
  };
  const Case cases[] = {
      {4, {"3", "2", "4", "1", "6", "0", "5"}},  // traffic: the heading (no number), 0 G, 2 G, 10 G
      {5, {"3", "0", "5", "1", "6", "2", "4"}},  // clicks: the heading's empty text counts 0, then 9, 10, 100
      {6, {"3", "2", "4", "0", "5", "1", "6"}},  // online time: 10 minutes, an hour, 10 hours
      {2, {"3", "1", "6", "0", "5", "2", "4"}},  // names, case ignored: "", A, b, c
  };
  for (const Case& c : cases) {
    window->OnColumnClick(0);
    window->OnColumnClick(c.column);
    EXPECT_EQ(Column(*window, 0), c.serials) << c.column;
  }
  // Descending, the largest first: "10 G" before "2 G".
  window->OnColumnClick(4);
  window->OnColumnClick(4);
  EXPECT_EQ(Column(*window, 4).mid(0, 3), (QStringList{"10 G: 0M:0 K", "10 G: 0M:0 K", "2 G: 0M:0 K"}));
}

TEST_F(FluxLogTest, ClosingAndSortingWaitForTheReader) {
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "a", 1, 1, 1)}));
  CFluxLogDlg window(nullptr, Query(), nullptr);
  window.show();
  // The reader's end reaches the window only through its event loop: until then it counts as reading.
  ASSERT_TRUE(window.Model().IsReading());
  window.OnColumnClick(0);
  window.reject();
  EXPECT_TRUE(window.isVisible());
  QSignalSpy ended(&window.Model(), &CFluxModel::readerEnded);
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(Column(window, 0), (QStringList{"0", "1", "2"}));
  window.reject();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FluxLogTest, WhileATransferFillsTheFolderADayThatArrivesLateJoinsTheTotalsOnceAndTheWindowSaysHowItEnded) {
  FakeTransferRunner runner;
  CConsoleSettings settings(FromUtf8(m_target.Path()), FromUtf8(m_target.Path()));
  // A day as a transfer brings it: written elsewhere, then renamed into the folder whole, over an older copy.
  auto arrive = [&](const char* day, const FluxStat& stat) {
    TempFolder scratch;
    ASSERT_TRUE(CDayFiles(scratch.Path()).WriteFlux(day, {stat}));
    const std::filesystem::path file = CDayFiles(m_folder.Path()).FilePath(day, ".flux");
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::rename(CDayFiles(scratch.Path()).FilePath(day, ".flux"), file);
  };
  const struct {
    const char* name;
    int code;
    uint32_t end;  // the window's text once the transfer has ended
    // The transfer's newer copy of the first day, there before it, renamed over it once the second day is
    // listed: the reader is held at its open until the transfer has ended.
    bool newerFirstDay;
    QStringList clicks;   // the list's clicks at the end
    QStringList traffic;  // and its traffic
  } cases[] = {
      {"a transfer that succeeds",
       0,
       IDS_LOG_TRANSFER_DONE,
       false,
       {"7", "3", "", "10"},
       {"0 G: 0M:1 K", "0 G: 0M:2 K", "", "0 G: 0M:3 K"}},
      {"a transfer that fails",
       3,
       IDS_LOG_TRANSFER_FAILED,
       false,
       {"7", "3", "", "10"},
       {"0 G: 0M:1 K", "0 G: 0M:2 K", "", "0 G: 0M:3 K"}},
      {"a transfer that brings a newer copy of a day there before it",
       0,
       IDS_LOG_TRANSFER_DONE,
       true,
       {"4321", "3", "", "4324"},
       {"0 G: 0M:4 K", "0 G: 0M:2 K", "", "0 G: 0M:6 K"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.Clear();
    for (const char* day : {"20240114", "20240115"})
      std::filesystem::remove_all(std::filesystem::path(m_folder.Path()) / day);
    arrive("20240114", Stat("10.0.0.1", "front", 1024, 7, 60'000));
    const size_t start = runner.Starts().size();
    const std::shared_ptr<const CLogTransfer> transfer = runner.StartTransfer(settings, FromUtf8(m_folder.Path()));
    ASSERT_TRUE(transfer);
    CFluxLogDlg window(nullptr, Query(), transfer);
    QSignalSpy ended(&window.Model(), &CFluxModel::readerEnded);
    window.show();
    auto* state = FindById<QLabel>(&window, IDC_LOG_TRANSFER_STATE);

    // Before the late day: the first day and its totals, which the window does not give out as complete. A day's
    // rows and the totals after them come one after the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(window, 5) == QStringList{"7", "", "7"}; }, 20000));
    EXPECT_EQ(state->text(), Str(IDS_LOG_TRANSFER_RUNNING));

    arrive("20240115", Stat("10.0.0.1", "front", 2048, 3, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(window, 5) == QStringList{"7", "3", "", "10"}; }, 20000));
    EXPECT_EQ(state->text(), Str(IDS_LOG_TRANSFER_RUNNING));
    EXPECT_TRUE(window.Model().IsReading());

    if (c.newerFirstDay) {
      HeldLogFiles held;
      arrive("20240114", Stat("10.0.0.1", "front", 4096, 4321, 60'000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 20000));
      runner.End(start, c.code);
      // The old figures are still listed: the window does not call them complete.
      EXPECT_EQ(Column(window, 5), (QStringList{"7", "3", "", "10"}));
      EXPECT_EQ(state->text(), Str(IDS_LOG_TRANSFER_RUNNING));
      EXPECT_FALSE(held.Release());
      ASSERT_TRUE(ended.wait(20000));
    } else {
      runner.End(start, c.code);
      ASSERT_TRUE(ended.wait(20000));
    }
    // The reader walked the folder again and again; each day counts once, as its last copy gives it.
    EXPECT_EQ(Column(window, 0), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(Column(window, 4), c.traffic);
    EXPECT_EQ(Column(window, 5), c.clicks);
    EXPECT_EQ(Column(window, 7), (QStringList{"20240114", "20240115", "", "20240114~20240115"}));
    EXPECT_EQ(state->text(), Str(c.end));
    EXPECT_TRUE(m_boxes.Texts().isEmpty());  // the query that started the transfer tells a failure
    window.reject();
    EXPECT_FALSE(window.isVisible());
  }
}

TEST_F(FluxLogTest, ClosingWhileATransferRunsEndsTheFollowingAndTheWindowClosesOnceTheReaderHasEnded) {
  FakeTransferRunner runner;
  CConsoleSettings settings(FromUtf8(m_target.Path()), FromUtf8(m_target.Path()));
  ASSERT_TRUE(m_days.WriteFlux("20240114", {Stat("10.0.0.1", "front", 1024, 7, 60'000)}));
  const std::shared_ptr<const CLogTransfer> transfer = runner.StartTransfer(settings, FromUtf8(m_folder.Path()));
  ASSERT_TRUE(transfer);
  CFluxLogDlg window(nullptr, Query(), transfer);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Model().rowCount() == 3; }, 20000));
  ASSERT_TRUE(window.Model().IsReading());

  window.reject();
  // The transfer still runs; the reader stops following it and the window goes with its end.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_TRUE(transfer->IsRunning());
  runner.End(runner.Starts().size() - 1, 0);
}

TEST_F(FluxLogTest, TheExportsWriteTheListInItsOrder) {
  ASSERT_TRUE(m_days.WriteFlux("20240115", {Stat("10.0.0.1", "前台", 1536, 2, 61'000)}));
  auto window = Open();
  window->OnColumnClick(0);
  const QString text = QString::fromStdString(m_target / "flux.txt");
  SaveAs(*window, IDC_LOG_SAVE_TEXT, text, QString::fromUtf8("流量统计日志文件 (*.txt)"));
  EXPECT_EQ(ReadBytes(text),
            ToAnsi(u"序号:2  内部IP:10.0.0.1  机器名:前台  MAC地址:00:1A:2B:3C:4D:5E  流量:0 G: 0M:1 K  "
                   u"点击次数:2  在线时间:0小时:01分钟:01秒  日期:20240114~20240115\r\n"
                   u"序号:1  内部IP:总计统计信息  机器名:  MAC地址:  流量:  点击次数:  在线时间:  日期:\r\n"
                   u"序号:0  内部IP:10.0.0.1  机器名:前台  MAC地址:00:1A:2B:3C:4D:5E  流量:0 G: 0M:1 K  "
                   u"点击次数:2  在线时间:0小时:01分钟:01秒  日期:20240115\r\n"));
  EXPECT_EQ(m_boxes.Texts().value(0), Str(IDS_FLUX_TEXT_SAVED).replace(QStringLiteral("%s"), text));

  const QString workbook = QString::fromStdString(m_target / "flux.xlsx");
  SaveAs(*window, IDC_LOG_SAVE_EXCEL, workbook, QString::fromUtf8("日志excel (*.xlsx)"));
  EXPECT_EQ(m_boxes.Texts().value(1), Str(IDS_EXCEL_SAVED).replace(QStringLiteral("%s"), workbook));
  const std::map<std::string, std::string> cells = WorkbookCells(workbook.toStdString());
  EXPECT_EQ(cells.at("A1"), "序号");
  EXPECT_EQ(cells.at("G1"), "在线时间");
  EXPECT_EQ(cells.at("A2"), "2");
  EXPECT_EQ(cells.at("B3"), "总计统计信息");
  EXPECT_EQ(cells.at("C4"), "前台");
  EXPECT_EQ(cells.at("H4"), "20240115");
}

}  // namespace
