// The log queries against the server stand-in over loopback, with the real log transfer program: a query from a
// remote console copies the stand-in's day into the console's log folder and the viewer lists its records; a
// refused transfer ends with a box that says so; on the server's machine the query reads the stand-in's own
// folder without a transfer; a second flux query lists the server's changed day, not the copy of the first.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/Str.h"
#include "console/session/ConsoleContext.h"
#include "logs/models/FluxModel.h"
#include "logs/query/LogQueryDlgs.h"
#include "logs/transfer/TransferRunner.h"
#include "logs/viewers/FluxLogDlg.h"
#include "logs/viewers/LookLogDlg.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogQueryIds.h"
#include "res/ids/LogViewerIds.h"
#include "sim/DayFiles.h"
#include "sim/DemoDays.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/SimLoginTest.h"

namespace {

namespace fs = std::filesystem;
using namespace ids;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogQuerySimTest : public SimLoginTest {
 protected:
  void SetUp() override {
    SimLoginTest::SetUp();
    setenv(kLogPortVariable, std::to_string(server->Server().LogPort()).c_str(), 1);
    settings.Path = FromUtf8(LW_PROGRAM_FOLDER);
    settings.ServerName = u"127.0.0.1";
    context.emplace(nullptr, Store(), Link(), settings, admin);
    const DemoDay today = LastSevenDays().back();
    day = CDayFiles::DayName(today.year, today.month, today.day);
  }
  void TearDown() override {
    unsetenv(kLogPortVariable);
    context.reset();
    SimLoginTest::TearDown();
  }
  fs::path LogFolder() const override { return m_served.Path(); }
  void PrepareData(CSimData& data) override {
    auto user = std::make_unique<CPurViewManager>();
    user->SetUserName("noreader");
    user->SetPassword(PasswordDigest("pw"));
    user->m_nUserId = 40;
    data.Users().AddOrReplace(std::move(user));
  }
  fs::path Served(const std::string& extension) const {
    return fs::path(m_served.Path()) / day / (day.substr(6) + extension);
  }

  // Starts a query of every machine and answers its viewer once the reader has ended; the rows it listed.
  std::optional<int> RunQuery(CLogQueryBaseDlg& dialog) {
    dialog.Tree()->CheckAll();
    std::optional<int> rows;
    DialogAnswerer answer(20000);
    answer.OnDialog(IDD_LOOK_LOG)
        .Then([&](QWidget& window) {
          auto& viewer = static_cast<CLookLogDlg&>(window);
          EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.Core().IsReading(); }, 20000));
          QTest::qWait(150);  // the list's last batch
          rows = viewer.List()->rowCount();
        })
        .Ok();
    FindById<QPushButton>(&dialog, IDC_QUERY_START)->click();
    EXPECT_TRUE(answer.WaitDone(20000));
    return rows;
  }

  TempFolder m_served;
  std::optional<ConsoleContext> context;
  std::string day;
};

// Holds the stand-in's thread, and with it its log port, until released or gone.
class ServerHold {
 public:
  explicit ServerHold(CSimServer& server) {
    m_thread = std::thread([this, &server] {
      server.Run([this] {
        m_held.set_value();
        m_released.get_future().wait();
      });
    });
    m_held.get_future().wait();
  }
  ~ServerHold() { Release(); }
  void Release() {
    if (!m_thread.joinable()) return;
    m_released.set_value();
    m_thread.join();
  }

 private:
  std::promise<void> m_held;
  std::promise<void> m_released;
  std::thread m_thread;
};

TEST_F(LogQuerySimTest, AQueryCopiesTheServersDayAndTheViewerListsItsRecords) {
  context->m_consoleOnServer = 0;
  CLogQueryDlg dialog(*context);
  const std::optional<int> rows = RunQuery(dialog);
  const fs::path copied = fs::path(ToUtf8(settings.LogPath)) / "127.0.0.1" / day / (day.substr(6) + ".data");
  EXPECT_EQ(Contents(copied), Contents(Served(".data")));
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, 60);  // the demo day's records
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LogQuerySimTest, ARefusedTransferEndsWithABoxThatSaysWhy) {
  const struct {
    const char16_t* user;
    const char16_t* password;
    const char* reason;
  } cases[] = {{u"admin", u"wrong", "用户名或密码错误"}, {u"noreader", u"pw", "该用户没有查看日志的权限"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    boxes.clear();
    settings.strUserName = c.user;
    settings.TypedPassword = c.password;
    context->m_consoleOnServer = 0;
    CLogQueryDlg dialog(*context);
    RunQuery(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000));
    EXPECT_TRUE(boxes[0].startsWith(Str(IDS_TRANSFER_FAILED).replace(QStringLiteral("%d"), QStringLiteral("3"))))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.reason))) << boxes[0].toStdString();
  }
}

TEST_F(LogQuerySimTest, OnTheServersMachineTheQueryReadsTheServersFolderWhereItLies) {
  context->m_consoleOnServer = 1;
  CLogQueryDlg dialog(*context);
  EXPECT_TRUE(FindById<QCheckBox>(&dialog, IDC_QUERY_LOCAL)->isChecked());
  EXPECT_EQ(FindById<QLineEdit>(&dialog, IDC_QUERY_FOLDER)->text(), QString::fromStdString(m_served.Path()));
  const std::optional<int> rows = RunQuery(dialog);
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, 60);
  EXPECT_FALSE(fs::exists(fs::path(ToUtf8(settings.LogPath)) / day));  // nothing was copied
}

TEST_F(LogQuerySimTest, ASecondFluxQueryListsTheServersChangedDayNotTheCopyTheFirstLeft) {
  context->m_consoleOnServer = 0;
  CFluxQueryDlg dialog(*context);
  dialog.Tree()->CheckAll();
  const QString today = QString::fromStdString(day);
  // Runs the query; today's clicks by address and the window's transfer line once its reader has ended.
  // beforeCopy runs once the window lists today's rows first.
  auto run = [&](const std::function<void(const CFluxModel&, QWidget&)>& beforeCopy) {
    std::map<QString, QString> clicks;
    QString state;
    DialogAnswerer answer(20000);
    answer.OnDialog(IDD_FLUX_LOG)
        .Then([&](QWidget& window) {
          const CFluxModel& model = static_cast<CFluxLogDlg&>(window).Model();
          auto todays = [&] {
            std::map<QString, QString> found;
            for (int row = 0; row < model.rowCount(); ++row) {
              if (model.index(row, 7).data().toString() == today)
                found[model.index(row, 1).data().toString()] = model.index(row, 5).data().toString();
            }
            return found;
          };
          if (beforeCopy) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !todays().empty(); }, 20000));
            beforeCopy(model, window);
          }
          ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsReading(); }, 20000));
          clicks = todays();
          state = FindById<QLabel>(&window, IDC_LOG_TRANSFER_STATE)->text();
        })
        .Ok();
    FindById<QPushButton>(&dialog, IDC_QUERY_START)->click();
    EXPECT_TRUE(answer.WaitDone(20000));
    return std::pair{clicks, state};
  };

  const auto [first, firstState] = run({});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(firstState, Str(IDS_LOG_TRANSFER_DONE));

  // The server's day changes: one machine with 4,321 clicks.
  FluxStat stat;
  stat.ip = machines.at(0);
  stat.clicks = 4321;
  ASSERT_TRUE(CDayFiles(m_served.Path()).WriteFlux(day, {stat}));
  const QString address = QString::fromStdString(IpToString(stat.ip));

  // The second query's window reads the first one's copy before the transfer brings the new one.
  auto hold = std::make_unique<ServerHold>(server->Server());
  const auto [second, secondState] = run([&](const CFluxModel&, QWidget& window) {
    EXPECT_EQ(FindById<QLabel>(&window, IDC_LOG_TRANSFER_STATE)->text(), Str(IDS_LOG_TRANSFER_RUNNING));
    hold->Release();
  });
  EXPECT_EQ(second, (std::map<QString, QString>{{address, QStringLiteral("4321")}}));
  EXPECT_EQ(secondState, Str(IDS_LOG_TRANSFER_DONE));
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
