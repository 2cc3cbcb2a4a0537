// The main frame itself: what its creation builds, the theme's icons on every entry and window, the
// console-on-server flag and the server's identity at each login, the title and tray tip, the send-message
// dialog, and no command left disabled once every dialog is registered.
#include "tests/console/shell/MainFrameTest.h"

namespace {

using namespace ids;

TEST_F(MainFrameTest, CreationBuildsMenusBarsStatusAndWritesTheEdition) {
  auto frame = MakeFrame();
  EXPECT_EQ(frame->windowTitle(), Str(IDS_CAPTION));
  EXPECT_EQ(GetControlId(frame.get()), IDR_MAINFRAME);

  QFile ini(QString::fromStdString(folder / "program/ZARUREZOVOVU.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(ini.readAll()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"[General]", "VERSION=000000268435558"}));

  const QStringList popups = {"系统设置", "日志管理",   "规则设置", "内容过滤",
                              "带宽流量", "语言(Lang)", "窗口管理", "帮助(&H)"};
  ASSERT_EQ(frame->menuBar()->actions().size(), popups.size());
  for (int i = 0; i < popups.size(); ++i) EXPECT_EQ(frame->MenuPopup(i)->title(), popups[i]);
  EXPECT_EQ(MenuAction(*frame, ID_STOP_SERVICE)->text(), "停止后台服务");
  EXPECT_EQ(MenuAction(*frame, ID_FLUX_YAHOO)->text(), "Yahoo通带宽流量管理");
  EXPECT_EQ(MenuAction(*frame, ID_APP_EXIT)->text(), "隐藏(&X)");
  QStringList tray;
  for (QAction* action : frame->TrayMenu()->actions()) {
    if (!action->isSeparator()) tray << action->text();
  }
  EXPECT_EQ(tray, (QStringList{"显示控制界面", "隐藏控制界面", "开始(连接到服务器)", "关于系统", "退出"}));

  EXPECT_EQ(frame->QueryBar()->GetButtonCount(), 9);
  EXPECT_EQ(frame->RuleBar()->GetButtonCount(), 10);
  EXPECT_EQ(frame->FilterBar()->GetButtonCount(), 10);
  EXPECT_EQ(frame->QueryBar()->GetButton(0)->text(), Str(381));
  EXPECT_EQ(frame->FilterBar()->GetButton(2)->text(), Str(407));
  EXPECT_EQ(frame->RuleBar()->GetButtonWidget(6)->menu(), frame->MenuPopup(4));

  QStatusBar* status = FindById<QStatusBar>(frame.get(), IDC_STATUS_BAR);
  ASSERT_NE(status, nullptr);
  for (int pane : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
    EXPECT_NE(FindById<QLabel>(status, pane), nullptr);

  // The dialogs open on the frame's context, which comes with the machine document.
  StartServer();
  StoreLogin(u"admin", u"");
  ASSERT_TRUE(frame->StartMachineDocument([](QWidget*) { return false; }));

  // Commands whose dialogs are not registered stay in the menus and on the bars, disabled.
  struct Case {
    int id;
    CMainFrame::DialogArgs expected;
    CToolBarEx* bar;
  };
  const Case cases[] = {
      {ID_LOG_QUERY, {-1, CMainFrame::kNoAddress, -1}, frame->QueryBar()},
      {ID_ADVANCED_RULE, {-1, CMainFrame::kNoAddress, -1}, frame->RuleBar()},
      {ID_FILTER_SEND_MAIL, {-1, CMainFrame::kNoAddress, 7}, frame->FilterBar()},
      {ID_FILTER_ICQ, {-1, CMainFrame::kNoAddress, 3}, frame->FilterBar()},
      {ID_FLUX_TOTAL, {-1, CMainFrame::kNoAddress, 0}, frame->RuleBar()},
      {ID_FLUX_YAHOO, {-1, CMainFrame::kNoAddress, 13}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QAction* menu = MenuAction(*frame, c.id);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    if (c.bar) {
      EXPECT_FALSE(BarAction(c.bar, c.id)->isEnabled());
    }
    EXPECT_FALSE(frame->OnCommand(c.id));
    std::vector<CMainFrame::DialogArgs> calls;
    frame->SetDialogOpener(c.id, [&calls](const ConsoleContext&, const CMainFrame::DialogArgs& args) {
      calls.push_back(args);
      return CMainFrame::DialogResult{};
    });
    EXPECT_TRUE(menu->isEnabled());
    if (c.bar) {
      EXPECT_TRUE(BarAction(c.bar, c.id)->isEnabled());
    }
    menu->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].group, c.expected.group);
    EXPECT_EQ(calls[0].address, c.expected.address);
    EXPECT_EQ(calls[0].kind, c.expected.kind);
  }
  for (int id : {ID_RIGHTS_VIEW, ID_SYSTEM_SETTINGS, ID_USER_MANAGER, ID_EXPORT_SETTINGS, ID_WARN_QUERY}) {
    EXPECT_FALSE(MenuAction(*frame, id)->isEnabled()) << id;
  }
  EXPECT_TRUE(MenuAction(*frame, ID_MENU_CONNECT)->isEnabled());

  // The tree commands open the same dialogs with their presets.
  std::vector<CMainFrame::DialogArgs> rules;
  frame->SetDialogOpener(ID_IP_RULE, [&rules](const ConsoleContext&, const CMainFrame::DialogArgs& args) {
    rules.push_back(args);
    return CMainFrame::DialogResult{};
  });
  EXPECT_TRUE(frame->OpenSingleMachineRule(3, 0x0100A8C0));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].group, 3);
  EXPECT_EQ(rules[0].address, 0x0100A8C0u);
  EXPECT_FALSE(frame->OpenGroupRule(2));  // not registered
}

// Every button, menu entry, tree image, child window, the frame and the tray show an icon of the console's theme.
TEST_F(MainFrameTest, BarsMenusTreesTrayAndWindowsShowTheThemesIcons) {
  std::vector<QString> balloons;
  auto frame = MakeFrame(std::make_unique<FakeTray>(&balloons));
  EXPECT_EQ(QIcon::themeName(), QString::fromLatin1(kConsoleIconTheme));
  for (CToolBarEx* bar : {frame->QueryBar(), frame->RuleBar(), frame->FilterBar()}) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      EXPECT_FALSE(bar->GetButton(i)->icon().isNull()) << bar->GetButton(i)->text().toStdString();
    }
  }
  std::vector<QMenu*> menus = {frame->TrayMenu()};
  for (int i = 0; frame->MenuPopup(i); ++i) menus.push_back(frame->MenuPopup(i));
  for (QMenu* menu : menus) {
    for (QAction* action : menu->actions()) {
      // The stop-service entry shows its check mark instead.
      if (action->isSeparator() || GetControlId(action) == ID_STOP_SERVICE) continue;
      EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
  }
  EXPECT_FALSE(frame->windowIcon().isNull());
  EXPECT_EQ(frame->windowIcon().name(), ConsoleIconName(IDR_MAINFRAME));
  ASSERT_TRUE(frame->Tray()->IsEnabled());
  for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
    EXPECT_FALSE(window->windowIcon().isNull()) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->windowIcon().name().isEmpty()) << window->windowTitle().toStdString();
  }
  // The machine tree's root, group, online and offline images; a live view's machine and group images.
  for (int image = 0; image < 4; ++image) EXPECT_FALSE(frame->MachineTreeView()->Tree().GetImage(image).isNull());
  const CColumnTreeCtrl& web = frame->LiveWindows()->Web().Tree();
  EXPECT_FALSE(web.GetImage(0).isNull());
  EXPECT_FALSE(web.GetImage(1).isNull());
  EXPECT_FALSE(web.topLevelItem(0)->icon(0).isNull());
  frame->resize(1280, 800);
  EXPECT_FALSE(SaveScreenshot(*frame, "mainframe_icons").isEmpty());
}

TEST_F(MainFrameTest, EachLoginSetsTheConsoleOnServerFlagAndTheServersIdentity) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->ConsoleOnServer(), 1);  // 127.0.0.1
  EXPECT_EQ(settings->ServerName, u"127.0.0.1");
}

TEST_F(MainFrameTest, StatusTextsMakeTheTitleAndTheTrayTip) {
  std::vector<QString> balloons;
  auto frame = MakeFrame(std::make_unique<FakeTray>(&balloons));
  ASSERT_TRUE(frame->Tray()->IsEnabled());
  EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(IDS_CAPTION));
  for (uint32_t id : {215u, 217u, 140u}) {
    frame->OnStatusText(Str(id));
    EXPECT_EQ(frame->windowTitle(), Str(IDS_CAPTION) + "--" + Str(id));
    EXPECT_EQ(frame->Tray()->GetTooltipText(), Str(id));
    EXPECT_EQ(balloons.back(), Str(id));
  }
}

TEST_F(MainFrameTest, SendMessageDialogIsMadeOnceAndShownAgain) {
  StartServer();
  auto frame = Started(u"admin", u"");
  EXPECT_EQ(frame->SendMessageDialog(), nullptr);
  EXPECT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  CSendMsgDlg* dialog = frame->SendMessageDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  dialog->hide();
  EXPECT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  EXPECT_EQ(frame->SendMessageDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainFrameTest, TheOpenSendMessageDialogFollowsADeletedGroup) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(frame->OnCommand(ID_SEND_MESSAGE));
  CSendMsgDlg* dialog = frame->SendMessageDialog();
  ASSERT_NE(dialog, nullptr);
  QTreeWidgetItem* root = dialog->GetMachineTree()->GetRootItem();
  // The last group that holds machines, with one of them checked.
  QTreeWidgetItem* doomed = nullptr;
  for (int i = root->childCount() - 1; i > 0 && !doomed; --i) {
    if (root->child(i)->childCount() > 0) doomed = root->child(i);
  }
  ASSERT_NE(doomed, nullptr);
  const auto group = static_cast<int32_t>(CMachineTreeEx::GetItemKey(doomed));
  const uint32_t machine = CMachineTreeEx::GetItemKey(doomed->child(0));
  dialog->GetMachineTree()->CheckMachineByIp(machine);
  frame->MachineTreeView()->OnGroupDeleted(group);
  root = dialog->GetMachineTree()->GetRootItem();
  for (int i = 0; i < root->childCount(); ++i) EXPECT_NE(CMachineTreeEx::GetItemKey(root->child(i)), group);
  std::vector<uint32_t> checked;
  dialog->GetMachineTree()->GetCheckedIps(checked);
  EXPECT_EQ(checked, std::vector<uint32_t>{machine});  // now in group 0, still checked
}

// With every dialog registered as the program registers them, an administrator finds every command of the menus
// and the button bars, and every entry of the tree's menus, enabled.
TEST_F(MainFrameTest, NoCommandIsLeftDisabled) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterEditorDialogs(*frame);
  RegisterLogDialogs(*frame);
  QStringList disabled;
  auto check = [&disabled](QAction* action) {
    if (!action->isSeparator() && !action->menu() && !action->isEnabled())
      disabled << QStringLiteral("%1 %2").arg(GetControlId(action)).arg(action->text());
  };
  std::function<void(QMenu*)> visit = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) visit(action->menu());
      check(action);
    }
  };
  for (QAction* popup : frame->menuBar()->actions()) visit(popup->menu());
  visit(frame->TrayMenu());
  for (CToolBarEx* bar : {frame->QueryBar(), frame->RuleBar(), frame->FilterBar()})
    for (int i = 0; i < bar->GetButtonCount(); ++i) check(bar->GetButton(i));
  EXPECT_TRUE(disabled.isEmpty()) << disabled.join(", ").toStdString();

  CMachineTreeView& view = *frame->MachineTreeView();
  auto* commands = view.findChild<CMachineTreeCommands*>();
  ASSERT_NE(commands, nullptr);
  const CMachineItem* machine = FirstMachine(*frame);
  ASSERT_NE(machine, nullptr);
  for (CColumnTreeItem* item :
       {view.RootItem(), view.GroupItem(machine->m_nGroup), view.FindMachineItemByIp(machine->m_dwIp)}) {
    ASSERT_NE(item, nullptr);
    view.Tree().setCurrentItem(item);
    QMenu* menu = commands->PrepareMenu(item);
    ASSERT_NE(menu, nullptr);
    visit(menu);
  }
  EXPECT_TRUE(disabled.isEmpty()) << disabled.join(", ").toStdString();
}

}  // namespace
