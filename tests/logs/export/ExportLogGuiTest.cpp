// The log export dialog: from another machine the transfer program's command line with the picked days and the
// server's sub-folder, success only when it ends with 0; on the server's machine the copy of the server's log
// folder, the same folder and a folder inside it; the log right it needs.
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/PurViewManager.h"
#include "common/SettingsMgr.h"
#include "console/controls/ControlId.h"
#include "console/controls/Str.h"
#include "logs/export/ExportLogDlg.h"
#include "logs/export/core/LogExportTarget.h"
#include "logs/export/core/LogFolderCopy.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/SharedIds.h"
#include "tests/logs/FakeTransferRunner.h"
#include "tests/logs/HeldLogFiles.h"
#include "tests/support/BoxLog.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestContext.h"

namespace {

namespace fs = std::filesystem;
using namespace ids;

// Replaces each "%s" in the text of id, so a text without one comes back unchanged.
QString WithPath(uint32_t id, const QString& path) { return Str(id).replace(QStringLiteral("%s"), path); }

// Members are built in the order declared and destroyed in reverse: m_context takes m_store and
// m_capture.link, so both must stand before it, and m_runner gives its place back while the
// context still lives.
class ExportLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests expect PORT:8084 on the command line, so a port left in the environment must not
    // reach the dialog.
    unsetenv(kLogPortVariable);
    CConsoleSettings& settings = m_context.m_settings;
    // The folder is only named here, not created; a new dialog offers it as its target.
    settings.LogPath = FromUtf8(m_target / "logs");
    settings.strServer = u"192.168.0.1";
    settings.strUserName = u"admin";
    // The space checks that the password stays one argument, "PW:pw 1", and is not split.
    settings.TypedPassword = u"pw 1";
    m_context.m_context.m_rights.m_bReadLog = 1;
    // With read right 1 and group -1 the export is allowed; the rights test changes one of the two
    // at a time.
    m_context.m_context.m_rights.m_nOPGid = -1;
    // The server's log folder with two days.
    m_context.m_admin.settings.m_General.LogPath = FromUtf8(m_server.Path());
    // Each file holds its own relative path as its text, so a copied file can be checked by
    // content as well as by name.
    for (const char* file : {"20240115/15.data", "20240116/16.flux"}) {
      fs::create_directories((fs::path(m_server.Path()) / file).parent_path());
      std::ofstream(fs::path(m_server.Path()) / file) << file;
    }
  }

  // The context is set before the dialog is built on it. The dialog is shown without a modal loop,
  // so the test keeps control, and the caller owns it and may destroy it in mid-export.
  std::unique_ptr<CExportLogDlg> Open(int onServer) {
    m_context.m_context.m_consoleOnServer = onServer;
    auto dialog = std::make_unique<CExportLogDlg>(m_context.m_context);
    dialog->show();
    return dialog;
  }
  // Returns after the click without waiting for the export to end; a test waits for the box or
  // ends the fake transfer itself.
  static void Export(CExportLogDlg& dialog, const QString& target) {
    FindById<QLineEdit>(&dialog, IDC_EXPORT_LOG_FOLDER)->setText(target);
    QTest::mouseClick(FindById<QPushButton>(&dialog, IDC_EXPORT_LOG_START), Qt::LeftButton);
  }
  // The tests expect 50 while an export runs, 100 after a success and 0 after a refusal or failure
  // on the server's machine.
  static int Progress(CExportLogDlg& dialog) {
    return FindById<QProgressBar>(&dialog, IDC_EXPORT_LOG_PROGRESS)->value();
  }
  // Builds the path and creates nothing, so a test can tell by its existence whether an export
  // wrote there.
  QString Target(const std::string& name) const { return QString::fromStdString(m_target / name); }

  TempFolder m_target;
  TempFolder m_server;
  CMachineManager m_store;
  LinkCapture m_capture;
  TestContext m_context{m_store, m_capture.link};
  FakeTransferRunner m_runner;
  BoxLog m_boxes;
};

TEST_F(ExportLogTest, FromAnotherMachineTheProgramFetchesThePickedDaysIntoTheServersFolder) {
  struct Case {
    // The code and the crash flag are fed to the fake runner; box and closed are what the dialog
    // must answer with.
    int code;
    bool crashed;
    QString box;
    bool closed;
  };
  // The typed folder is "logs to"; the dialog adds the server's address as a sub-folder. The space
  // must survive in the single PATH argument.
  const QString folder = Target("logs to/192.168.0.1");
  // A crash counts as a failure even with code 0. All three ends carry the message "refused", but
  // only the two failures show it, on a line after their text.
  const Case cases[] = {
      {0, false, Str(IDS_EXPORT_LOG_DONE), true},
      {3, false,
       Str(IDS_EXPORT_LOG_TRANSFER_FAILED).replace(QStringLiteral("%d"), "3").replace(QStringLiteral("%s"), folder) +
           "\r\nrefused",
       false},
      {0, true, WithPath(IDS_EXPORT_LOG_TRANSFER_CRASHED, folder) + "\r\nrefused", false},
  };
  // One runner serves all cases and keeps its starts, so case i must find i + 1 of them and end
  // the one at index i.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    m_boxes.Clear();
    auto dialog = Open(0);
    auto* from = FindById<QDateTimeEdit>(dialog.get(), IDC_EXPORT_LOG_FROM);
    auto* to = FindById<QDateTimeEdit>(dialog.get(), IDC_EXPORT_LOG_TO);
    EXPECT_EQ(from->date(), QDate(2005, 1, 1));
    EXPECT_EQ(to->date(), QDate::currentDate());
    // The offer is the configured log folder again in each round, as the changed target of the
    // round before belonged to another dialog.
    EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_EXPORT_LOG_FOLDER)->text(), Target("logs"));
    // The pickers count as they stand when the export starts.
    from->setDate(QDate(2024, 1, 10));
    to->setDate(QDate(2024, 1, 15));
    Export(*dialog, Target("logs to"));

    ASSERT_EQ(m_runner.Starts().size(), i + 1);
    const FakeTransferRunner::Launch& start = m_runner.Starts().back();
    EXPECT_EQ(start.program, QString::fromStdString(m_context.m_folder.Path()) + "/Haulmark.exe");
    // The whole list is compared, so the order of the arguments counts too; the days are written
    // as year, month and day without separators, 2024-01-10 as 20240110.
    EXPECT_EQ(start.arguments, (QStringList{"IP:192.168.0.1", "PORT:8084", "SDATE:20240110", "EDATE:20240115",
                                            "PATH:" + folder, "TYPE:LOG", "SUBTYPE:ALL", "USER:admin", "PW:pw 1"}));
    EXPECT_EQ(FindById<QLineEdit>(dialog.get(), IDC_EXPORT_LOG_FOLDER)->text(), folder);
    // Nothing is reported while the program runs.
    EXPECT_TRUE(m_boxes.Texts().isEmpty());
    EXPECT_EQ(Progress(*dialog), 50);
    EXPECT_FALSE(FindById<QPushButton>(dialog.get(), IDC_EXPORT_LOG_START)->isEnabled());

    // The end handler runs inside this call, so the box and the dialog's state can be checked at
    // once, without waiting for events.
    m_runner.End(i, c.code, c.crashed, "refused");
    EXPECT_EQ(m_boxes.Texts(), QStringList{c.box}) << i;
    EXPECT_EQ(dialog->isVisible(), !c.closed) << i;
    EXPECT_EQ(FindById<QPushButton>(dialog.get(), IDC_EXPORT_LOG_START)->isEnabled(), !c.closed) << i;
  }
}

TEST_F(ExportLogTest, ATransferThatEndsAfterTheDialogStillReportsItsEnd) {
  auto dialog = Open(0);
  (void)SaveScreenshot(*dialog, "export-log", QSize(520, 240));
  Export(*dialog, Target("out"));
  // The runner still holds the end handler, which must therefore work without the dialog. Unlike a
  // local copy, which ends silently with its dialog, the transfer goes on and its result is told.
  dialog.reset();
  m_runner.End(0, 0);
  EXPECT_EQ(m_boxes.Texts(), QStringList{Str(IDS_EXPORT_LOG_DONE)});
}

TEST_F(ExportLogTest, OnTheServersMachineTheLogFolderIsCopiedUnlessTheTargetIsItOrInsideIt) {
  const QString server = QString::fromStdString(m_server.Path());
  // A plain file where the target needs a parent folder: "file/copy" cannot be created, which
  // makes the copy fail.
  std::ofstream(m_target / "file") << "in the way";
  struct Case {
    QString target;
    QString box;
    bool copies;            // a copy runs
    const char* link = "";  // a link put into the server's folder for this case
  };
  const Case cases[] = {
      {Target("copy"), Str(IDS_EXPORT_LOG_DONE), true},
      // The same folder, however spelled: the logs are there already.
      {server + "/20240115/..", Str(IDS_EXPORT_LOG_DONE), false},
      {server + "/20240115/x", WithPath(IDS_EXPORT_LOG_NESTED, server + "/20240115/x"), false},
      {Target("file/copy"), WithPath(IDS_EXPORT_LOG_COPY_FAILED, Target("file/copy")), true},
      // A link is not copied: no success, and the box names it.
      {Target("linked"), WithPath(IDS_EXPORT_LOG_COPY_FAILED, Target("linked")) + "\r\n20240115/16.data", true,
       "20240115/16.data"},
  };
  for (const Case& c : cases) {
    m_boxes.Clear();
    const fs::path link = fs::path(m_server.Path()) / c.link;
    // The link leads to a real file of the same folder, so what fails the case is its being a
    // link, not a missing target. It is removed at the end of the case to keep the final listing
    // unchanged.
    if (*c.link) fs::create_symlink(fs::path(m_server.Path()) / "20240115/15.data", link);
    auto dialog = Open(1);
    Export(*dialog, c.target);
    if (c.copies) {
      // The copy runs on a thread of its own; the dialog does not close under it.
      EXPECT_EQ(Progress(*dialog), 50);
      // An ordinary close is refused while the copy runs; CancelNow, used in the next test, is the
      // way to end the dialog regardless.
      dialog->reject();
      EXPECT_TRUE(dialog->isVisible());
    }
    // The copy reports through the event loop, so the test must let events run until the box
    // comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.Texts().isEmpty(); }, 20000));
    EXPECT_EQ(m_boxes.Texts(), QStringList{c.box}) << c.target.toStdString();
    // Only the success text closes the dialog; after a nested target or a failed copy it stays
    // open for another try.
    const bool closed = c.box == Str(IDS_EXPORT_LOG_DONE);
    EXPECT_EQ(dialog->isVisible(), !closed) << c.target.toStdString();
    // A closed dialog is merely hidden, since the test still owns it, so its bar can be read.
    EXPECT_EQ(Progress(*dialog), closed ? 100 : 0);
    if (*c.link) fs::remove(link);
  }
  // Had the file not been copied, the stream would yield an empty text and the comparison would
  // fail.
  std::ifstream copied(m_target / "copy/20240116/16.flux");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "20240116/16.flux");
  // Nothing was added to the server's folder.
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_server.Path()))
    entries.push_back(fs::relative(entry.path(), m_server.Path()).string());
  // The directory iterator gives no fixed order, so the entries are sorted before they are
  // compared.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"20240115", "20240115/15.data", "20240116", "20240116/16.flux"}));
  EXPECT_TRUE(m_runner.Starts().empty());
}

TEST_F(ExportLogTest, ACopyHeldByTheFileSystemIsLetGoWhenTheDialogEnds) {
  // Ended for a new login or the exit, or destroyed under its copy.
  const std::function<void(std::unique_ptr<CExportLogDlg>&)> ends[] = {
      [](std::unique_ptr<CExportLogDlg>& dialog) {
        dialog->CancelNow();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
      },
      [](std::unique_ptr<CExportLogDlg>& dialog) { dialog.reset(); },
  };
  for (size_t i = 0; i < std::size(ends); ++i) {
    SCOPED_TRACE(i);
    m_boxes.Clear();
    // Put in place before the export starts, so that the copy's first open already waits; declared
    // before the dialog, so it goes after it.
    HeldLogFiles held;
    auto dialog = Open(1);
    // Each round has its own target, so what the first copy wrote cannot affect the second.
    Export(*dialog, Target("held" + std::to_string(i)));
    // The dialog may be ended only once the copy is really stuck in an open; earlier, the round
    // would not test a held copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 20000));
    // The copy outlives its dialog, so it is watched by a guarded pointer, which turns null when
    // the copy is destroyed.
    QPointer<CLogFolderCopy> copy(dialog->Copy());
    ASSERT_FALSE(copy.isNull());
    ends[i](dialog);
    EXPECT_FALSE(copy.isNull()) << "the copy is still held";

    // Once the file system lets go, the copy ends and goes, and nothing is told.
    EXPECT_FALSE(held.Release()) << "the dialog waited for the held copy";
    // The copy must be gone before the round ends, because the hold it opens files through is
    // destroyed then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return copy.isNull(); }, 20000));
    EXPECT_TRUE(m_boxes.Texts().isEmpty());
  }
}

TEST_F(ExportLogTest, OnlyAUserWhoReadsTheLogsOfEveryGroupExports) {
  struct Case {
    int32_t readLog;
    int32_t group;
  };
  // No read right, a right of another value than 1, and the right value limited to group 3: each
  // is refused, on the server's machine and away from it, hence two boxes a case.
  for (const Case& c : {Case{0, -1}, Case{2, -1}, Case{1, 3}}) {
    m_boxes.Clear();
    m_context.m_context.m_rights.m_bReadLog = c.readLog;
    m_context.m_context.m_rights.m_nOPGid = c.group;
    for (int onServer : {0, 1}) {
      auto dialog = Open(onServer);
      Export(*dialog, Target("denied"));
      EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(m_boxes.Texts(), (QStringList{Str(IDS_LOG_NO_RIGHT), Str(IDS_LOG_NO_RIGHT)}));
  }
  // Gives a start or copy that was wrongly queued time to show before the checks that nothing
  // happened.
  QTest::qWait(20);
  EXPECT_TRUE(m_runner.Starts().empty());
  EXPECT_FALSE(fs::exists(m_target / "denied"));
}

TEST(LogExportTarget, TheServersFolderIsKnownByWhatItIsNotByItsSpelling) {
  TempFolder temp;
  const fs::path server = fs::path(temp.Path()) / "logs";
  fs::create_directories(server / "20240115");
  // A second name for the server's folder: "link" must count as the folder itself and "link/new"
  // as a folder inside it.
  fs::create_directory_symlink(server, fs::path(temp.Path()) / "link");
  fs::create_directories(fs::path(temp.Path()) / "logs2");
  struct Case {
    std::string target;
    LocalExportTarget expected;
  };
  // Several targets, such as "logs/new/deeper" and "logs/../other", do not exist, so the answer
  // cannot depend on the target being there.
  const Case cases[] = {
      {"logs", LocalExportTarget::kServerFolder},
      {"logs/", LocalExportTarget::kServerFolder},
      {"logs/20240115/..", LocalExportTarget::kServerFolder},
      {"link", LocalExportTarget::kServerFolder},
      {"logs/20240115", LocalExportTarget::kInsideServerFolder},
      {"logs/new/deeper", LocalExportTarget::kInsideServerFolder},
      {"link/new", LocalExportTarget::kInsideServerFolder},
      {"logs2", LocalExportTarget::kElsewhere},  // begins with the server folder's name, lies beside it
      {"logs/../other", LocalExportTarget::kElsewhere},
      {"", LocalExportTarget::kElsewhere},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyLocalTarget(server, fs::path(temp.Path()) / c.target), c.expected) << c.target;
  // The remote target gets the server's address as its last folder, the same rule the command line
  // test sees in its PATH argument.
  EXPECT_EQ(RemoteExportFolder(u"/srv/backup", u"192.168.0.1"), u"/srv/backup/192.168.0.1");
}

}  // namespace
