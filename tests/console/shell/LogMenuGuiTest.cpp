// The 日志管理 menu and the tree's log commands: the queries open from the menu and from the tree with its
// presets, and the flux query lists its days in the flux window.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

TEST_F(MainFrameTest, LogQueriesOpenFromTheMenuAndFromTheTreeWithItsPresets) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterLogDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const int32_t group = machine->m_nGroup;
  const uint32_t address = machine->m_dwIp;

  const auto open = OpenAndCancel<CLogQueryBaseDlg>;
  const std::pair<int, int> menu[] = {
      {ID_LOG_QUERY, ids::IDD_LOG_QUERY},           {ID_WARN_QUERY, ids::IDD_WARN_QUERY},
      {ID_CHAT_QUERY, ids::IDD_CHAT_QUERY},         {ID_MAIL_QUERY, ids::IDD_MAIL_QUERY},
      {ID_HTTP_FILE_QUERY, ids::IDD_HTTP_QUERY},    {ID_FTP_FILE_QUERY, ids::IDD_FTP_QUERY},
      {ID_WEB_PAGE_QUERY, ids::IDD_WEB_PAGE_QUERY},
  };
  for (const auto& [command, dialogId] : menu) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(MenuAction(*frame, command)->isEnabled());
    const SeenTree seen = open(dialogId, [&] { MenuAction(*frame, command)->trigger(); });
    EXPECT_EQ(seen.parent, frame.get());
    EXPECT_TRUE(seen.machines.empty());
  }

  // The tree's entries open them with the level's presets.
  CMachineTreeView& view = *frame->MachineTreeView();
  auto* commands = view.findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  auto run = [&](CColumnTreeItem* item, int command) {
    view.Tree().setCurrentItem(item);
    QAction* action = FindById<QAction>(commands->PrepareMenu(item), command);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
  };
  SeenTree seen = open(ids::IDD_MAIL_QUERY, [&] { run(view.GroupItem(group), ids::ID_TREE_GROUP_MAIL_QUERY); });
  EXPECT_EQ(seen.groups, std::vector<int32_t>{group});
  seen = open(ids::IDD_LOG_QUERY, [&] { run(view.FindMachineItemByIp(address), ids::ID_TREE_MACHINE_LOG_QUERY); });
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  seen = open(ids::IDD_CHAT_QUERY, [&] { run(view.FindMachineItemByIp(address), ids::ID_TREE_CHAT_QUERY); });
  EXPECT_EQ(seen.machines, std::vector<uint32_t>{address});
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFrameTest, TheFluxQueryListsItsDaysInTheFluxWindow) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterLogDialogs(*frame);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  const QString address = QString::fromStdString(IpToString(machine->m_dwIp));
  // Today's statistics of the machine and of another one, in a folder of the console's own.
  TempFolder logs;
  FluxStat mine;
  mine.ip = machine->m_dwIp;
  mine.bytes = 1536;
  FluxStat other;
  other.ip = *ParseIp("10.99.0.1");
  const QDate today = QDate::currentDate();
  ASSERT_TRUE(
      CDayFiles(logs.Path()).WriteFlux(CDayFiles::DayName(today.year(), today.month(), today.day()), {mine, other}));

  QStringList listed;
  DialogAnswerer answer;
  answer.OnDialog(ids::IDD_FLUX_QUERY)
      .SetChecked(ids::IDC_QUERY_LOCAL, true)
      .SetText(ids::IDC_QUERY_FOLDER, QString::fromStdString(logs.Path()))
      .SetText(ids::IDC_QUERY_TEXT, address)
      .Press(ids::IDC_QUERY_START)
      .Cancel();
  answer.OnDialog(ids::IDD_FLUX_LOG)
      .Then([&](QWidget& window) {
        const CFluxModel& model = static_cast<CFluxLogDlg&>(window).Model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsReading(); }, 20000));
        for (int row = 0; row < model.rowCount(); ++row) listed << model.index(row, 1).data().toString();
        EXPECT_EQ(model.index(0, 4).data().toString(), "0 G: 0M:1 K");
      })
      .Ok();
  EXPECT_TRUE(MenuAction(*frame, ID_FLUX_QUERY)->isEnabled());
  MenuAction(*frame, ID_FLUX_QUERY)->trigger();
  EXPECT_TRUE(answer.Done());
  EXPECT_EQ(listed, (QStringList{address, Str(IDS_FLUX_TOTALS), address}));
  EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
