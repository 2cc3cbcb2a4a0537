// The stored logs of the demo, walked as its users walk them: the stand-in started as the demo starts it (demo
// data, the built-in users, a log folder whose last seven days it writes at start), a main frame logged in to
// 127.0.0.1 with the log dialogs registered as the program registers them and the log transfer program in the
// console's program folder; each query of the 日志管理 menu run with the dialog's own dates on the root of its
// tree lists the records of today that the user may read, the backed-up items with the files they name.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "common/MachineControl.h"
#include "common/PurViewManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MachineTreeEx.h"
#include "logs/Register.h"
#include "logs/models/FluxModel.h"
#include "logs/models/LogOpenActions.h"
#include "logs/query/LogQueryBaseDlg.h"
#include "logs/records/LogViewerKind.h"
#include "logs/transfer/TransferRunner.h"
#include "logs/viewers/FluxLogDlg.h"
#include "logs/viewers/LogViewerDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"
#include "sim/PasswordDigest.h"
#include "sim/SimData.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FrameTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace ids;

constexpr int kWaitMs = 20000;

// A query command, its dialog and start button, the viewer it opens and where the viewer's rows hold the
// machine's address and, for backed-up items, the host, the file name and its folder (0: none).
struct Query {
  const char* name;
  int command;
  int dialog;
  int start;
  int viewer;
  int ipColumn;
  int hostColumn = 0;
  int fileColumn = 0;
  int pathColumn = 0;
};
constexpr int Column(size_t field) { return static_cast<int>(field) + 1; }
const Query kData{"log", ID_LOG_QUERY, IDD_LOG_QUERY, IDC_QUERY_START, IDD_LOOK_LOG, Column(record_row::kIp)};
const Query kMail{"mail",
                  ID_MAIL_QUERY,
                  IDD_MAIL_QUERY,
                  IDC_QUERY_OK,
                  IDD_MAIL_LOG,
                  Column(mail_row::kIp),
                  Column(mail_row::kHost),
                  Column(mail_row::kFileName),
                  Column(mail_row::kPath)};
const Query kBackedUp[] = {
    kMail,
    {"http", ID_HTTP_FILE_QUERY, IDD_HTTP_QUERY, IDC_QUERY_OK, IDD_FILE_LOG, Column(file_row::kIp),
     Column(file_row::kHost), Column(file_row::kFileName), Column(file_row::kPath)},
    {"ftp", ID_FTP_FILE_QUERY, IDD_FTP_QUERY, IDC_QUERY_OK, IDD_FILE_LOG, Column(file_row::kIp),
     Column(file_row::kHost), Column(file_row::kFileName), Column(file_row::kPath)},
    {"web page", ID_WEB_PAGE_QUERY, IDD_WEB_PAGE_QUERY, IDC_QUERY_OK, IDD_FILE_LOG, Column(file_row::kIp),
     Column(file_row::kHost), Column(file_row::kFileName), Column(file_row::kPath)},
};
const Query kOthers[] = {
    kData,
    {"alarm", ID_WARN_QUERY, IDD_WARN_QUERY, IDC_QUERY_START, IDD_WARN_LOG, Column(alarm_row::kIp)},
    {"chat", ID_CHAT_QUERY, IDD_CHAT_QUERY, IDC_QUERY_START, IDD_LOOK_LOG, Column(record_row::kIp)},
};

struct Listed {
  QString folder;                 // the folder the query read
  std::vector<QStringList> rows;  // the viewer's cells
};

class DemoLogsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The demo's stand-in, on free ports.
    CSimServer::Options options;
    options.commandPort = 0;
    options.eventPort = 0;
    options.logPort = 0;
    options.logFolder = m_served.Path();
    server = ::StartServer(options, -1);
    ASSERT_TRUE(server);
    server->Server().WithData([this](CSimData& data) {
      auto user = std::make_unique<CPurViewManager>();
      user->SetUserName("noreader");
      user->SetPassword(PasswordDigest("pw"));
      user->m_nUserId = 40;
      data.Users().AddOrReplace(std::move(user));
      for (const CMachineItem* machine : data.ActiveMachines()) m_groupOf[machine->m_dwIp] = machine->m_nGroup;
    });
    setenv(CMachineDoc::kCommandPortVariable, std::to_string(server->Server().CommandPort()).c_str(), 1);
    setenv(CMachineDoc::kEventPortVariable, std::to_string(server->Server().EventPort()).c_str(), 1);
    setenv(kLogPortVariable, std::to_string(server->Server().LogPort()).c_str(), 1);
    // Where the running console finds the log transfer program.
    settings->Path = FromUtf8(LW_PROGRAM_FOLDER);
  }
  void TearDown() override {
    unsetenv(kLogPortVariable);
    FrameTest::TearDown();
  }

  std::unique_ptr<CMainFrame> Frame(const std::u16string& user, const std::u16string& password) {
    auto frame = LoggedIn(user, password);
    if (frame) RegisterLogDialogs(*frame);
    return frame;
  }
  static QAction* MenuAction(CMainFrame& frame, int id) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
      for (QAction* action : menu->actions())
        if (GetControlId(action) == id) return action;
    return nullptr;
  }

  // Runs the query from the menu on the root of its tree, with the dialog's dates and folder (or the log
  // transfer when local is false), and reads what its viewer lists; none when no viewer opened.
  std::optional<Listed> Run(CMainFrame& frame, const Query& query, bool local = true, bool viewer = true) {
    std::optional<Listed> listed;
    DialogAnswerer answer(kWaitMs);
    DialogAnswerer::DialogStep& dialog = answer.OnDialog(query.dialog);
    if (!local) dialog.SetChecked(IDC_QUERY_LOCAL, false);
    dialog.Then([](QWidget& window) { static_cast<CLogQueryBaseDlg&>(window).Tree()->CheckAll(); })
        .Press(query.start)
        .Then([&](QWidget& window) {
          // A transfer's viewer opens after a wait.
          if (viewer) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, kWaitMs));
          }
          if (listed) listed->folder = QString::fromStdString(LastFolder(window));
        })
        .Cancel();
    if (viewer) {
      answer.OnDialog(query.viewer)
          .Then([&](QWidget& window) {
            auto& shown = static_cast<CLogViewerDlg&>(window);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.Core().IsReading(); }, kWaitMs));
            QTest::qWait(150);  // the list's last batch
            Listed read;
            for (int row = 0; row < shown.List()->rowCount(); ++row) {
              QStringList cells;
              for (int column = 0; column < shown.List()->columnCount(); ++column) {
                const QTableWidgetItem* item = shown.List()->item(row, column);
                cells << (item ? item->text() : QString());
              }
              read.rows.push_back(cells);
            }
            listed = std::move(read);
          })
          .Ok();
    }
    MenuAction(frame, query.command)->trigger();
    EXPECT_TRUE(answer.WaitDone(kWaitMs));
    return listed;
  }
  static std::string LastFolder(QWidget& dialog) {
    return static_cast<CLogQueryBaseDlg&>(dialog).LastCondition().folder.string();
  }

  // Every row names a machine of the groups the user reads; backed-up items name their host and a file that
  // lies in the query's folder.
  void ExpectReadable(const Listed& listed, const Query& query, int32_t onlyGroup) const {
    for (const QStringList& row : listed.rows) {
      SCOPED_TRACE(row.join(u' ').toStdString());
      const std::optional<uint32_t> ip = ParseIp(row[query.ipColumn].toStdString());
      ASSERT_TRUE(ip);
      ASSERT_TRUE(m_groupOf.count(*ip));
      if (onlyGroup >= 0) {
        EXPECT_EQ(m_groupOf.at(*ip), onlyGroup);
      }
      if (query.fileColumn == 0) continue;
      EXPECT_FALSE(row[query.hostColumn].isEmpty());
      ASSERT_FALSE(row[query.fileColumn].isEmpty());
      EXPECT_TRUE(PathInsideFolder(listed.folder, row[query.pathColumn] + u'\\' + row[query.fileColumn]));
    }
  }

  TempFolder m_served;
  std::map<uint32_t, int32_t> m_groupOf;  // the active machines' groups by address
};

TEST_F(DemoLogsTest, EachUserWhoReadsLogsFindsTodaysRecordsOfHisGroupsInEveryQuery) {
  const struct {
    std::u16string user;
    std::u16string password;
    int32_t group;  // -1: every group
  } users[] = {{u"admin", u"", -1}, {u"manager1", u"group1pass", 1}, {u"auditor", u"auditpass", -1}};
  for (const auto& user : users) {
    SCOPED_TRACE(ToUtf8(user.user));
    auto frame = Frame(user.user, user.password);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->ConsoleOnServer(), 1);
    for (const Query& query : kOthers) {
      SCOPED_TRACE(query.name);
      const std::optional<Listed> listed = Run(*frame, query);
      ASSERT_TRUE(listed);
      // On the server's machine the query reads the server's folder where it lies.
      EXPECT_EQ(listed->folder, QString::fromStdString(m_served.Path()));
      EXPECT_FALSE(listed->rows.empty());
      if (user.group < 0 && query.command == ID_LOG_QUERY) {
        EXPECT_EQ(listed->rows.size(), 60u);  // the demo day's records
      }
      ExpectReadable(*listed, query, user.group);
    }
    for (const Query& query : kBackedUp) {
      SCOPED_TRACE(query.name);
      const std::optional<Listed> listed = Run(*frame, query);
      ASSERT_TRUE(listed);
      // Six machines have items of each kind, one of each group.
      EXPECT_EQ(listed->rows.size(), user.group < 0 ? 6u : 1u);
      ExpectReadable(*listed, query, user.group);
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front().toStdString();
    boxes.texts.clear();
  }
}

TEST_F(DemoLogsTest, TheTransferBringsTheBackedUpItemsWithTheirFilesIntoTheConsolesLogFolder) {
  auto frame = Frame(u"admin", u"");
  ASSERT_TRUE(frame);
  const std::optional<Listed> listed = Run(*frame, kMail, false);
  ASSERT_TRUE(listed);
  // On the server's machine the transfer fills the console's log folder itself.
  EXPECT_EQ(listed->folder, QString::fromStdU16String(settings->LogPath));
  EXPECT_EQ(listed->rows.size(), 6u);
  ExpectReadable(*listed, kMail, -1);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DemoLogsTest, AUserWithoutTheLogRightGetsTheRefusalAndNoViewer) {
  auto frame = Frame(u"noreader", u"pw");
  ASSERT_TRUE(frame);
  EXPECT_FALSE(Run(*frame, kData, true, false));
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_TRUE(boxes.texts[0] == Str(IDS_LOG_NO_RIGHT) || boxes.texts[0] == Str(IDS_NOTHING_CHOSEN))
      << boxes.texts[0].toStdString();
}

TEST_F(DemoLogsTest, TheFluxStatisticsListEveryMachineOfTheDemoDaysAndTheExportCopiesThem) {
  auto frame = Frame(u"admin", u"");
  ASSERT_TRUE(frame);
  std::map<QString, int> rowsOf;
  DialogAnswerer answer(kWaitMs);
  answer.OnDialog(IDD_FLUX_QUERY)
      .Then([](QWidget& window) { static_cast<CLogQueryBaseDlg&>(window).Tree()->CheckAll(); })
      .Press(IDC_QUERY_START)
      .Cancel();
  answer.OnDialog(IDD_FLUX_LOG)
      .Then([&](QWidget& window) {
        const CFluxModel& model = static_cast<CFluxLogDlg&>(window).Model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsReading(); }, kWaitMs));
        for (int row = 0; row < model.rowCount(); ++row) ++rowsOf[model.index(row, 1).data().toString()];
      })
      .Ok();
  MenuAction(*frame, ID_FLUX_QUERY)->trigger();
  EXPECT_TRUE(answer.WaitDone(kWaitMs));
  // From this time yesterday to now (from today on the first of the month): a row a day and a total each.
  const int days = QDate::currentDate().day() > 1 ? 2 : 1;
  for (const auto& [ip, group] : m_groupOf)
    EXPECT_EQ(rowsOf[QString::fromStdString(IpToString(ip))], days + 1) << IpToString(ip);

  DialogAnswerer exporting(kWaitMs);
  exporting.OnDialog(IDD_EXPORT_LOG).Press(IDC_EXPORT_LOG_START);
  MenuAction(*frame, ID_EXPORT_LOG)->trigger();
  EXPECT_TRUE(exporting.Done());
  EXPECT_EQ(boxes.texts, std::vector<QString>{Str(IDS_EXPORT_LOG_DONE)});
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_served.Path())) {
    if (!entry.is_regular_file()) continue;
    const fs::path copied = fs::path(ToUtf8(settings->LogPath)) / fs::relative(entry.path(), m_served.Path());
    EXPECT_TRUE(fs::exists(copied)) << copied;
  }
}

}  // namespace
