#include "console/shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/SettingsMgr.h"
#include "common/XMLparse/XmlElement.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/ControlId.h"
#include "console/controls/MdiBackgroundWnd.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/controls/SystemTray.h"
#include "console/controls/ToolBarEx.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "console/machines/MachineChildFrm.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeCommands.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/SendMessageDlg.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/ExternalProgram.h"
#include "console/session/LinkGateBox.h"
#include "console/session/ServerMachine.h"
#include "console/shell/AboutDlg.h"
#include "console/shell/InterfaceLanguage.h"
#include "console/shell/MainFrameCommandRow.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/ReplyQueue.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MainFrameIds.h"
#include "res/ids/SharedIds.h"

namespace {

// The event loop level at which a modal window or pop-up was shown: its own loop runs one above.
constexpr char kShownAtLoopLevel[] = "lwShownAtLoopLevel";
// The wait before the teardown looks again whether the nested event loops have returned.
constexpr int kTeardownRetryMs = 10;
// More modal windows one above the other than any command opens.
constexpr int kMaxModalWindows = 64;

int LoopLevel() { return static_cast<int>(QThread::currentThread()->loopLevel()); }

// The help file of a language, in the program folder.
QString HelpFileName(std::u16string_view language) {
  for (std::u16string_view code : {u"big5", u"en", u"jp", u"ko"}) {
    if (SameLanguage(language, code))
      return QStringLiteral("dodivi_%1.chm").arg(QString::fromUtf16(code.data(), code.size()));
  }
  return QStringLiteral("dodivi.chm");
}

}  // namespace

CMainFrame::CMainFrame(CConsoleSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      m_settings(settings),
      m_serverSettings(std::make_unique<CSettingsMgr>()),
      m_caption(Str(ids::IDS_CAPTION)) {
  SetControlId(this, ids::IDR_MAINFRAME);
  BuildCommandTable();
  // Where no window manager maximises the frame, it still opens over the whole screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}

CMainFrame::~CMainFrame() {
  // No layout while the windows go.
  if (m_area) m_area->viewport()->removeEventFilter(this);
  if (m_background) m_background->MdiDestroy();
  // The document goes while the views that it calls still exist; then the windows, before the objects that
  // the views point into.
  CloseDocument();
  delete m_machineFrame;
  m_live.reset();
}

void CMainFrame::SetTray(std::unique_ptr<CSystemTray> tray) {
  if (!m_created) m_tray = std::move(tray);
}

void CMainFrame::SetExitHooks(ExitHooks hooks) { m_exitHooks = std::move(hooks); }

AdminObjects CMainFrame::Admin() { return AdminObjects{*m_serverSettings, m_users, m_ports, m_accounts}; }

// Creation

bool CMainFrame::Create() {
  if (m_created) return false;
  setWindowIcon(ConsoleIcon(ids::IDR_MAINFRAME));
  m_area = new QMdiArea;
  // The layout follows the client area's size, as it follows the frame's.
  m_area->viewport()->installEventFilter(this);
  // Every modal window's loop level, for the teardown that waits until those loops have returned.
  qApp->installEventFilter(this);
  setCentralWidget(m_area);
  BuildMenus();
  if (!CreateCommandBars() || !CreateStatusBar()) return false;

  if (!m_tray) m_tray = std::make_unique<CSystemTray>();
  m_tray->Create(m_caption, windowIcon(), ids::IDR_MAINFRAME);
  connect(m_tray.get(), &CSystemTray::TrayNotify, this,
          [this](QSystemTrayIcon::ActivationReason reason) { OnTrayNotify(reason); });

  m_background = new CMdiBackgroundWnd(this);
  if (!m_background->Attach(this)) return false;
  m_background->LoadBitmaps();

  setWindowTitle(m_caption);
  m_settings.WriteEditionIni();
  for (const CommandRow& row : m_commands) UpdateCommandState(row.id);
  m_created = true;
  return true;
}

bool CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  if (!bar) return false;
  SetControlId(bar, ids::IDC_STATUS_BAR);
  m_statusMessage = new QLabel(Str(ids::IDS_IDLE_MESSAGE), bar);
  m_statusMessage->setTextFormat(Qt::PlainText);
  bar->addWidget(m_statusMessage, 1);
  const std::pair<int, uint32_t> indicators[] = {{ids::ID_INDICATOR_CAPS, ids::IDS_INDICATOR_CAPS},
                                                 {ids::ID_INDICATOR_NUM, ids::IDS_INDICATOR_NUM},
                                                 {ids::ID_INDICATOR_SCRL, ids::IDS_INDICATOR_SCRL}};
  for (const auto& [id, text] : indicators) {
    auto* pane = new QLabel(Str(text), bar);
    SetControlId(pane, id);
    // The keyboard's lock states are not readable here: the panes keep their place, greyed.
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
  }
  return true;
}

void CMainFrame::CreateChildFrames() {
  if (m_machineFrame || !m_area) return;
  m_doc = std::make_unique<CMachineDoc>();
  m_treeView = new CMachineTreeView(*m_doc);
  m_machineFrame = new CMachineChildFrm(m_treeView);
  m_area->addSubWindow(m_machineFrame);
  m_machineFrame->show();

  m_live = std::make_unique<CLiveWindows>();
  for (CLogChildFrame* frame : m_live->Frames()) {
    m_area->addSubWindow(frame);
    frame->show();
  }
  m_treeView->SetLiveWindows(m_live.get());
  // The window commands show their window's icon.
  for (QMenu* popup : m_popups) {
    for (QAction* action : popup->actions()) {
      if (const QMdiSubWindow* frame = FrameOfCommand(GetControlId(action))) action->setIcon(frame->windowIcon());
    }
  }
  m_treeView->SetRebuiltHandler([this] { SetServiceMenuCheck(m_serverSettings->m_Network.bStopCap); });
  // The open send-message dialog follows a deleted group at once.
  m_treeView->SetGroupDeletedHandler([this](int32_t) {
    if (m_sendMessage) m_sendMessage->RefreshTree();
  });
  m_treeView->SetLoggedInHandler([this] {
    OnLoggedIn();
    LayoutFrames(false);
    showMaximized();
  });
  LayoutFrames(false);
}

bool CMainFrame::StartMachineDocument(LoginDialog login) {
  if (!m_treeView || !m_doc || m_doc->GetServerLink()) return false;
  m_treeView->SetLoginDialog(std::move(login));
  if (!m_treeView->Start(Admin(), m_settings)) return false;
  connect(m_doc->GetServerLink(), &CLinkSocket::statusReport, this, [this](int, const QString& text) {
    m_linkStatus.SetCommandStatus(text);
    OnStatusText(m_linkStatus.Text());
  });
  CEventLink* events = m_doc->GetEventLink();
  connect(events, &CLinkSocket::statusReport, this, [this](int, const QString& text) {
    m_linkStatus.SetEventFailure(text);
    OnStatusText(m_linkStatus.Text());
  });
  connect(events, &CEventLink::registered, this, [this] {
    if (m_linkStatus.ClearEventFailure()) OnStatusText(m_linkStatus.Text());
  });
  m_treeView->SetNewLoginRequest([this](bool afterFailure) {
    RequestTeardown(afterFailure ? Teardown::kNewLoginAfterFailure : Teardown::kNewLogin);
  });
  m_doc->GetReplyQueue()->SetModalCheck(
      [] { return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr; });
  m_context.emplace(this, *m_doc->GetMachineManager(), *m_doc->GetServerLink(), m_settings, Admin());

  // The tree's context menus open the frame's dialogs; their entries follow what the frame offers.
  TreeCommandHooks hooks = MachineDialogHooks(*m_treeView);
  hooks.globalRule = [this] { OnCommand(ids::ID_GLOBAL_RULE); };
  hooks.advancedRules = [this] { OnCommand(ids::ID_ADVANCED_RULE); };
  hooks.groupRule = [this](int32_t group) { OpenGroupRule(group); };
  hooks.singleRule = [this](int32_t group, uint32_t address) { OpenSingleMachineRule(group, address); };
  hooks.backupRule = [this](int32_t group, uint32_t address) { OpenDialog(ids::ID_BACKUP_RULE, {group, address}); };
  hooks.pageMonitoring = [this](int32_t group, uint32_t address) {
    OpenDialog(ids::ID_PAGE_MONITOR_RULE, {group, address});
  };
  hooks.libraries = [this] { OnCommand(ids::ID_LIBRARY_MANAGER); };
  hooks.sendMessage = [this] {
    OnCommand(ids::ID_SEND_MESSAGE);
    return SendMessageDialog();
  };
  hooks.logQuery = [this](int frameCommand, int32_t group, uint32_t address) {
    OpenDialog(frameCommand, {group, address});
  };
  hooks.frameCommandAvailable = [this](int commandId) { return IsCommandAvailable(commandId); };
  m_treeCommands = new CMachineTreeCommands(*m_treeView, *m_context, std::move(hooks));  // a child of the view
  return true;
}

void CMainFrame::CloseDocument() {
  delete m_treeCommands.data();
  delete m_sendMessage.data();
  m_context.reset();
  if (m_doc) m_doc->OnCloseDocument();
}

CMachineTreeView* CMainFrame::MachineTreeView() const { return m_treeView; }

CSendMsgDlg* CMainFrame::SendMessageDialog() const { return m_sendMessage.data(); }

CMachineManager* CMainFrame::GetMachineManager() const { return m_context ? &m_context->m_store : nullptr; }

CServerLink* CMainFrame::GetServerLink() const { return m_context ? &m_context->m_link : nullptr; }

QMdiSubWindow* CMainFrame::FrameOfCommand(int commandId) const {
  if (commandId == ids::ID_WINDOW_MACHINE) return m_machineFrame;
  if (!m_live) return nullptr;
  QWidget* view = nullptr;
  switch (commandId) {
    case ids::ID_WINDOW_WEB:
      view = &m_live->Web();
      break;
    case ids::ID_WINDOW_CHAT:
      view = &m_live->Chat();
      break;
    case ids::ID_WINDOW_QQ:
      view = &m_live->QQ();
      break;
    case ids::ID_WINDOW_MAIL:
      view = &m_live->Mail();
      break;
    case ids::ID_WINDOW_UPDOWN:
      view = &m_live->UpDown();
      break;
    case ids::ID_WINDOW_FLUX:
      view = &m_live->Statistics();
      break;
    case ids::ID_WINDOW_ALARM:
      view = &m_live->Alarms();
      break;
    default:
      return nullptr;
  }
  return m_live->FrameOf(view);
}

// Rights gate and status

bool CMainFrame::CheckConnectedAndAdmin() {
  CMachineManager* manager = GetMachineManager();
  const CServerLink* link = GetServerLink();
  if (!manager || !link || !link->IsLoggedIn()) {
    ShowStringBox(this, ids::IDS_NOT_LOGGED_IN);
    return false;
  }
  const CPurViewManager* user = manager->GetPurView();
  if (!user || user->GetOPGid() != -1 || !manager->CanManageGroup(LoadStr(ids::IDS_ALL_MACHINES), -1)) {
    ShowStringBox(this, ids::IDS_NO_RIGHT);
    return false;
  }
  return true;
}

void CMainFrame::OnStatusText(const QString& text) {
  setWindowTitle(m_caption + QStringLiteral("--") + text);
  // The status line keeps it too: a lost link stays in sight after the balloon is gone.
  if (m_statusMessage) m_statusMessage->setText(text);
  if (m_tray) {
    m_tray->SetTooltipText(text);
    m_tray->ShowBalloon(text);
  }
}

// Layout

void CMainFrame::LayoutFrames(bool restore) {
  if (!m_area) return;
  const QRect r = m_area->viewport()->rect();
  if (r.isEmpty()) return;
  const int w = m_machineFrame ? m_machineFrame->PreferredWidth() : CMachineChildFrm::kPreferredWidth;
  const int h = CLiveWindows::kAlarmFrameHeight;
  auto place = [restore](QMdiSubWindow* frame, const QRect& rect) {
    if (!frame) return;
    if (restore) {
      frame->showNormal();
    } else if (frame->isMaximized() || frame->isMinimized()) {
      return;  // the user's own state of the window stays
    }
    frame->setGeometry(rect);
  };
  place(m_machineFrame, QRect(r.left(), r.top(), w, r.height()));
  if (m_live) {
    const QRect alarm(r.left() + w, r.top() + r.height() - h, r.width() - w, h);
    const QRect upper(r.left() + w, r.top(), r.width() - w, r.height() - h);
    QMdiSubWindow* alarmFrame = m_live->FrameOf(&m_live->Alarms());
    for (CLogChildFrame* frame : m_live->Frames()) place(frame, frame == alarmFrame ? alarm : upper);
  }
  m_area->viewport()->update();
  if (restore && m_machineFrame) m_area->setActiveSubWindow(m_machineFrame);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const bool modal = widget->isModal() || widget->testAttribute(Qt::WA_ShowModal);
    if (widget->isWindow() && (modal || widget->windowType() == Qt::Popup)) {
      widget->setProperty(kShownAtLoopLevel, LoopLevel());
    }
  }
  if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize && !isMinimized()) {
    LayoutFrames(false);
  }
  return QMainWindow::eventFilter(watched, event);
}

// Closing and exit

void CMainFrame::closeEvent(QCloseEvent* event) {
  hide();
  if (!m_exiting) {
    event->ignore();
    // Without a notification area a hidden frame could never come back: closing it ends the program.
    if (!m_tray || !m_tray->IsEnabled()) ExitApplication();
    return;
  }
  if (!m_closing) {
    event->ignore();  // the exit's teardown closes the frame once the modal windows have ended
    return;
  }
  if (m_background) m_background->MdiDestroy();
  CloseDocument();
  event->accept();
  if (m_exitHooks.endLoop) m_exitHooks.endLoop();
}

void CMainFrame::ExitApplication(bool restart) {
  if (m_exiting) return;
  m_exiting = true;
  m_restart = restart;
  RequestTeardown(Teardown::kExit);
  if (m_exitHooks.releaseInstance) m_exitHooks.releaseInstance();
}

void CMainFrame::RequestTeardown(Teardown what) {
  if (m_teardown == Teardown::kExit) return;
  if (what != Teardown::kExit) {
    // A login dialog that is open already goes on; the document's login needs the tree view.
    if (m_exiting || !m_treeView || !m_doc || !m_doc->GetServerLink() || m_treeView->IsConnecting()) return;
  }
  const bool waiting = m_teardown.has_value();
  // A second new login joins the one that waits.
  if (!waiting || what == Teardown::kExit) m_teardown = what;
  if (!waiting) m_teardownLevel = LoopLevel();
  EndModalWindows();
  // Nothing of the old session is applied any more. At the exit the worker is joined before the command
  // link's socket closes.
  if (CServerLink* link = m_doc ? m_doc->GetServerLink() : nullptr) {
    if (what == Teardown::kExit) {
      link->Shutdown();
    } else {
      link->Worker().Stop();
    }
  }
  if (CReplyQueue* replies = m_doc ? m_doc->GetReplyQueue() : nullptr) replies->Clear();
  if (!waiting) {
    QMetaObject::invokeMethod(
        this, [this] { RunTeardownWhenUnwound(); }, Qt::QueuedConnection);
  }
}

void CMainFrame::EndModalWindows() {
  // Innermost first: as each window ends, the one below it becomes the active one.
  for (int i = 0; i < kMaxModalWindows; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* window = popup ? popup : QApplication::activeModalWidget();
    if (!window) return;
    const QVariant level = window->property(kShownAtLoopLevel);
    if (level.isValid()) m_teardownLevel = std::min(m_teardownLevel, level.toInt());
    if (popup) {
      popup->close();
    } else {
      EndModalAsCancel(*window);
    }
    // A window that cannot end yet is tried again by the teardown.
    if (QApplication::activePopupWidget() == window || QApplication::activeModalWidget() == window) return;
  }
}

void CMainFrame::RunTeardownWhenUnwound() {
  if (!m_teardown) return;
  // Also what opened since, while the dialogs' loops returned.
  EndModalWindows();
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || LoopLevel() > m_teardownLevel) {
    QTimer::singleShot(kTeardownRetryMs, this, [this] { RunTeardownWhenUnwound(); });
    return;
  }
  const Teardown what = *m_teardown;
  m_teardown.reset();
  switch (what) {
    case Teardown::kExit:
      m_closing = true;
      close();
      break;
    case Teardown::kNewLogin:
    case Teardown::kNewLoginAfterFailure:
      if (m_treeView) m_treeView->RunNewLogin(what == Teardown::kNewLoginAfterFailure);
      break;
  }
}

void CMainFrame::OnHide() { close(); }

void CMainFrame::OnTrayShow() { showMaximized(); }

void CMainFrame::OnTrayNotify(int reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
      showNormal();
      raise();
      activateWindow();
      break;
    case QSystemTrayIcon::Context:
      activateWindow();
      m_trayMenu->popup(QCursor::pos());
      break;
    default:
      break;
  }
}

// System commands

uint32_t CMainFrame::UserId() const {
  const CMachineManager* manager = GetMachineManager();
  const CPurViewManager* user = manager ? manager->GetPurView() : nullptr;
  return user ? static_cast<uint32_t>(user->m_nUserId) : 0xFFFFFFFFu;
}

void CMainFrame::SendSessionCommand(uint32_t type) {
  CServerLink* link = GetServerLink();
  if (!link) return;
  std::string packet;
  if (link->Composer().ComposeSessionCommand(type, packet) != 0) link->SendString(std::move(packet));
}

bool CMainFrame::SendSettingsXml(const CXmlElement& element) {
  CServerLink* link = GetServerLink();
  if (!link) return false;
  std::string packet;
  if (link->Composer().ComposeSettingsXml(element, UserId(), packet) == 0) return false;
  link->SendString(std::move(packet));
  return true;
}

bool CMainFrame::CheckLinkAgain() {
  if (GetServerLink()) return PassLinkGate(this, GetServerLink());
  ShowStringBox(this, ids::IDS_NOT_LOGGED_IN);
  return false;
}

void CMainFrame::OnConnect() { RequestTeardown(Teardown::kNewLogin); }

void CMainFrame::OnStopService() {
  int32_t& stopped = m_serverSettings->m_Network.bStopCap;
  if (stopped == 0) {
    if (ShowStringBox(this, ids::IDS_STOP_SERVICE_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
    if (!CheckLinkAgain()) return;
    stopped = 1;
  } else {
    stopped = 0;
  }
  SetServiceMenuCheck(stopped);
  SendSessionCommand(MSG_STOP_SERVICE);
}

void CMainFrame::OnRestartServer() {
  if (ShowStringBox(this, ids::IDS_RESTART_SERVER_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
  if (!CheckLinkAgain()) return;
  SendSessionCommand(MSG_RESTART_SERVER);
}

void CMainFrame::OnFactoryRules() {
  if (ShowStringBox(this, ids::IDS_FACTORY_RULES_QUESTION, BoxButtons::YesNo) != QMessageBox::Yes) return;
  if (!CheckLinkAgain()) return;
  CMachineManager* manager = GetMachineManager();
  if (!manager) {
    ShowStringBox(this, ids::IDS_NOT_LOGGED_IN);
    return;
  }
  SendSessionCommand(MSG_RESTORE_FACTORY_RULES);
  manager->ResetAllRules();
}

void CMainFrame::OnRightsView() {
  CMachineManager* manager = GetMachineManager();
  const CPurViewManager* user = manager ? manager->GetPurView() : nullptr;
  if (!user) {
    ShowStringBox(this, ids::IDS_NOT_LOGGED_IN);
    return;
  }
  const int32_t limit = user->GetOPGid();
  std::u16string groupText = LoadStr(ids::IDS_ALL_MACHINES);
  if (limit != -1) {
    const CMachineGroup* group = manager->GetGroupRule(limit);
    if (!group) {
      ShowStringBox(this, ids::IDS_NOT_LOGGED_IN);
      return;
    }
    groupText = FromUtf8(std::to_string(limit) + " [] ") + FromAnsi(group->GetName());
  }
  DialogArgs args;
  args.text = std::move(groupText);
  RunDialog(ids::ID_RIGHTS_VIEW, args);
}

std::unique_ptr<CXmlElement> CMainFrame::ServerDataXml(int commandId) const {
  switch (commandId) {
    case ids::ID_SYSTEM_SETTINGS:
      return m_serverSettings->GeneralToXml();
    case ids::ID_NETWORK_SETTINGS:
      return m_serverSettings->NetworkToXml();
    case ids::ID_PORT_DEFINE:
      return m_ports.ToXml();
    case ids::ID_USER_MANAGER:
      return m_users.ToXml();
    case ids::ID_ACCOUNT_MANAGER: {
      std::unique_ptr<CXmlElement> element = m_accounts.ToXml();
      if (element) {
        element->SetAttribute(u"bAccountManager",
                              FromUtf8(std::to_string(m_serverSettings->m_General.bAccountManager)));
      }
      return element;
    }
    default:
      return nullptr;
  }
}

void CMainFrame::OnServerData(int commandId) {
  if (commandId == ids::ID_USER_MANAGER) {
    // Only the super administrator edits the console users; the box follows a failed gate too.
    if (!CheckConnectedAndAdmin() || UserId() != 0) {
      ShowStringBox(this, ids::IDS_ONLY_ADMIN_USERS);
      return;
    }
  } else if (!CheckConnectedAndAdmin()) {
    return;
  }
  // The settings dialogs write the console's copy on OK; it is put back when the change cannot go out, so the
  // copy never runs ahead of the server.
  std::function<void()> restore;
  switch (commandId) {
    case ids::ID_PORT_DEFINE:
      restore = [this, before = std::shared_ptr<CXmlElement>(m_ports.ToXml())] {
        if (before) m_ports.FromXml(before.get());
      };
      break;
    case ids::ID_NETWORK_SETTINGS:
      restore = [this, before = m_serverSettings->m_Network] { m_serverSettings->m_Network = before; };
      break;
    case ids::ID_SYSTEM_SETTINGS:
      restore = [this, before = m_serverSettings->m_General] { m_serverSettings->m_General = before; };
      break;
    default:
      break;
  }
  const bool changed = RunDialog(commandId, {}).accepted;
  // The account and user lists change the console's copy at once; a change that could not go out is sent
  // with the next close of its list, even one without a change of its own.
  const bool listDialog = commandId == ids::ID_ACCOUNT_MANAGER || commandId == ids::ID_USER_MANAGER;
  if (!changed && !(listDialog && m_unsentChanges.contains(commandId))) return;
  if (!restore) m_unsentChanges.insert(commandId);
  if (!CheckLinkAgain()) {
    if (restore) restore();
    return;
  }
  const std::unique_ptr<CXmlElement> element = ServerDataXml(commandId);
  if (!element || !SendSettingsXml(*element)) {
    if (restore) restore();
    ShowStringBox(this, ids::IDS_BUILD_XML_FAILED);
    return;
  }
  m_unsentChanges.erase(commandId);
  if (commandId == ids::ID_USER_MANAGER) {
    // The server takes the new users first; then the console logs in again under them.
    QTimer::singleShot(kUsersSavedReconnectMs, this, [this] { OnConnect(); });
  }
}

void CMainFrame::OnSettingsTransfer(bool exporting) {
  const DialogResult chosen = RunDialog(exporting ? ids::ID_EXPORT_SETTINGS : ids::ID_IMPORT_SETTINGS, {});
  if (!chosen.accepted) return;
  // The link can drop while the picker is open: nothing is changed then.
  if (!CheckLinkAgain()) return;
  CServerLink* link = GetServerLink();
  const std::u16string path = chosen.text + u"ZAVODE\\LibPath";
  m_serverSettings->m_General.strExportLibPath = path;
  std::string packet;
  const size_t length = exporting ? link->Composer().ComposeExportSettings(UserId(), path, packet)
                                  : link->Composer().ComposeImportSettings(UserId(), path, packet);
  if (length != 0) link->SendString(std::move(packet));
}

void CMainFrame::OnExportIpMac() {
  if (m_treeView) m_treeView->ExportTree();
}

void CMainFrame::OnLanguage(std::u16string_view code) {
  if (SameLanguage(m_settings.Language, code)) return;
  // A language other than the program's own needs its string table; the probe only reads it.
  if (!SameLanguage(code, u"gb") && !LanguageFileLoads(m_settings.Path, LanguageFileCode(code))) {
    ShowStringBox(this, ids::IDS_NO_LANGUAGE);
    return;
  }
  m_settings.Language = std::u16string(code);
  m_settings.SaveAll(false);
  ExitApplication(true);
}

// Window commands

void CMainFrame::OnShowFrame(int commandId) {
  QMdiSubWindow* frame = FrameOfCommand(commandId);
  if (!frame) return;
  frame->showMaximized();
  m_area->setActiveSubWindow(frame);
}

void CMainFrame::CascadeFrames() {
  // The area's own cascade leaves every window at its size hint and the active one over the others' captions.
  // Here the windows step down by one caption from the bottom of the stack up, all of one size, so that each
  // caption shows above the window over it and the active window lies on top, last.
  const QRect r = m_area->viewport()->rect();
  QMdiSubWindow* active = m_area->activeSubWindow();
  std::vector<QMdiSubWindow*> frames;
  for (QMdiSubWindow* frame : m_area->subWindowList(QMdiArea::StackingOrder)) {
    if (!frame->isHidden() && !frame->isMinimized() && frame != active) frames.push_back(frame);
  }
  if (active && !active->isHidden() && !active->isMinimized()) frames.push_back(active);
  if (frames.empty() || r.isEmpty()) return;
  const QStyle* style = frames.front()->style();
  const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frames.front()) +
                   style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frames.front());
  // At most half the height for the steps; more windows start again at the top.
  const int steps = std::clamp(static_cast<int>(frames.size()) - 1, 1, std::max(r.height() / (2 * step), 1));
  const QSize size(std::max(r.width() - steps * step, r.width() / 2), std::max(r.height() - steps * step, step));
  for (size_t i = 0; i < frames.size(); ++i) {
    QMdiSubWindow* frame = frames[i];
    if (frame->isMaximized()) frame->showNormal();
    const int offset = step * static_cast<int>(i % static_cast<size_t>(steps + 1));
    frame->setGeometry(QRect(r.topLeft() + QPoint(offset, offset), size));
    frame->raise();
  }
  if (active) m_area->setActiveSubWindow(active);
}

void CMainFrame::OnArrangeIcons() {
  // Minimised windows in a row along the bottom of the area.
  const QRect r = m_area->viewport()->rect();
  int x = r.left();
  for (QMdiSubWindow* frame : m_area->subWindowList()) {
    if (!frame->isMinimized() || frame->isHidden()) continue;
    const QSize size = frame->size();
    frame->move(x, r.bottom() + 1 - size.height());
    x += size.width();
  }
}

// Help commands

void CMainFrame::OnAutoUpdate() {
  const QString folder = QString::fromStdU16String(m_settings.Path);
  StartExternalProgram(this, folder + QStringLiteral("/Renovex.exe"));
}

void CMainFrame::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CMainFrame::OnHelp() {
  const QString folder = QString::fromStdU16String(m_settings.Path) + u'/';
  QString file = folder + HelpFileName(m_settings.Language);
  if (!QFileInfo(file).isFile()) file = folder + HelpFileName(u"gb");
  OpenWithDesktop(this, file);
}

void CMainFrame::OnMakerSite() { OpenWithDesktop(this, Str(ids::IDS_MAKER_SITE_URL)); }

void CMainFrame::OnLoggedIn() {
  if (m_context) m_context->m_consoleOnServer = IsOwnMachineAddress(m_settings.strServer) ? 1 : 0;
  // The server's sub-folder of the log folder.
  m_settings.ServerName = m_settings.strServer;
}

void CMainFrame::OnSendMessage() {
  if (m_sendMessage) {
    m_sendMessage->showNormal();
    m_sendMessage->RebuildTree();
    return;
  }
  if (!m_context) return;
  m_sendMessage = new CSendMsgDlg(this, *m_context);
  m_sendMessage->show();
}
