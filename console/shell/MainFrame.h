// The console's main window: the menu bar, the tray menu and three button bars with their commands, the
// status bar, the notification-area icon, the MDI area with its tab bar and the nine child windows in their
// fixed layout, the title "caption--status", and the server's administration data that the reply dispatcher
// fills. The administration commands pass the rights gate first. Closing the window only hides it to the
// tray; the program ends through ExitApplication (or by closing it where there is no tray).
//
// Dialogs of the editors and the log queries are registered by the program; a command whose dialog is not
// registered stays in its menu, disabled. Every dialog and hook is handed the frame's ConsoleContext, which
// exists from the start of the machine document until it closes.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/AccountManager.h"
#include "common/PortDefine.h"
#include "common/UserManager.h"
#include "console/session/ConsoleContext.h"
#include "link/LinkStatusText.h"
#include "link/ReplyDispatcher.h"

class CConsoleSettings;
class CLiveWindows;
class CMachineChildFrm;
class CMachineDoc;
class CMachineManager;
class CMachineTreeCommands;
class CMachineTreeView;
class CMdiBackgroundWnd;
class CSendMsgDlg;
class CServerLink;
class CSettingsMgr;
class CSystemTray;
class CToolBarEx;
class CXmlElement;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int32_t kNoGroup = -1;
  static constexpr uint32_t kNoAddress = 0xFFFFFFFF;
  // The wait between saving the console users and logging in again.
  static constexpr int kUsersSavedReconnectMs = 1000;

  // What a dialog opened through the frame is given: a group and an IPv4 address (network order) to preset,
  // for the content-filter and bandwidth commands the filter category or traffic kind of the command, and for
  // the rights viewer the text of the group the console user may manage.
  struct DialogArgs {
    DialogArgs(int32_t group = kNoGroup, uint32_t address = kNoAddress, int32_t kind = -1, std::u16string text = {})
        : group(group), address(address), kind(kind), text(std::move(text)) {}
    int32_t group;
    uint32_t address;
    int32_t kind;
    std::u16string text;
  };
  // What a dialog reports back: accepted when it closed with OK (the account and user lists: when they report a
  // change), and the text it chose (the server folder picker: the drive; accepted false on Cancel).
  struct DialogResult {
    bool accepted = false;
    std::u16string text;
  };
  // Every dialog of a command, whatever its kind: it takes the context and the command's arguments alone.
  using DialogOpener = std::function<DialogResult(const ConsoleContext& context, const DialogArgs& args)>;
  // The login dialog of a new login: true on OK.
  using LoginDialog = std::function<bool(QWidget* parent)>;

  // What the application does at exit: give the single-instance lock up, and end the message loop once the
  // frame has closed.
  struct ExitHooks {
    std::function<void()> releaseInstance;
    std::function<void()> endLoop;
  };

  // settings must outlive the frame.
  explicit CMainFrame(CConsoleSettings& settings, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Replaces the notification-area icon (tests); only before Create.
  void SetTray(std::unique_ptr<CSystemTray> tray);
  void SetExitHooks(ExitHooks hooks);

  // The frame's creation: menus, button bars, status bar, tray icon, the MDI area's tab and background
  // window, the title, and the edition INI file. False when a part cannot be made.
  bool Create();
  // Once: the machine document and its frame, then the real-time windows on the shared log document, in the
  // order machine tree, statistics, alarms, web, file transfer, game, QQ, chat, mail.
  void CreateChildFrames();
  // Starts the machine document with the tree view as the receiver of its replies: links, login, worker.
  // The links' status reports reach the title; replies wait while a modal window is open. login is the
  // dialog of every later login. Then the context is made and the tree's context menus open the frame's
  // dialogs. False without a tree view or when started already.
  bool StartMachineDocument(LoginDialog login);

  // Runs a command as its menu entry, tray entry or button would; false for a command the frame does not
  // have or whose dialog is not registered.
  bool OnCommand(int commandId);
  bool IsCommandAvailable(int commandId) const;

  // The one registration seam: the dialog of a command (a query, an editor, an administration dialog, the
  // rights viewer, the server folder picker of the settings export and import). It enables its command.
  void SetDialogOpener(int commandId, DialogOpener opener);
  // The dialog of a command with presets, behind the command's rights gate (the tree commands use these).
  // False, with nothing opened, before the machine document has started.
  bool OpenDialog(int commandId, const DialogArgs& args);
  bool OpenGroupRule(int32_t group);
  bool OpenSingleMachineRule(int32_t group, uint32_t address);
  // Kept with the other openers of the tree commands, whose log queries go through OpenDialog with their command.
  bool OpenLogQuery(int32_t group, uint32_t address);

  // The rights gate of the administration commands: logged in (else box 172), and a console user whose group
  // limit is -1 with the rule right on all machines (else box 143).
  bool CheckConnectedAndAdmin();

  // The status text of both links (WM_USER+258, made by CLinkStatusText): the title becomes caption "--" text;
  // the status line, the tray's tip and its balloon show the text.
  void OnStatusText(const QString& text);
  QString Caption() const { return m_caption; }

  // Exit: the exit flag, every modal window ended as Cancel, the worker stopped before the command link
  // closes, the single-instance lock given up, and the close once the nested event loops have unwound. With
  // restart the application starts the program anew once it has ended.
  void ExitApplication(bool restart = false);
  bool IsExiting() const { return m_exiting; }
  bool RestartRequested() const { return m_restart; }

  // The check mark of command 33410 in the first menu.
  void SetServiceMenuCheck(int flag);
  // The layout: the machine frame on the left, the alarm frame at the bottom right, the real-time frames
  // above it one on top of the other. restore also shows each frame normal and activates the machine frame.
  void LayoutFrames(bool restore);
  void RestoreWindows() { LayoutFrames(true); }

  // 1 when the console and the server share a machine (the log queries and the log export read it): 1 when the
  // frame is made, then set in the context at each login from the server's address.
  int ConsoleOnServer() const { return m_context ? m_context->m_consoleOnServer : 1; }

  CConsoleSettings& Settings() const { return m_settings; }
  AdminObjects Admin();
  CSettingsMgr& ServerSettings() const { return *m_serverSettings; }
  CUserManager& Users() { return m_users; }
  CPortDefine& Ports() { return m_ports; }
  CAccountManager& Accounts() { return m_accounts; }

  // What the dialogs and hooks are handed; null before the machine document has started and after it closed.
  const ConsoleContext* Context() const { return m_context ? &*m_context : nullptr; }

  CMachineDoc* MachineDocument() const { return m_doc.get(); }
  CMachineTreeView* MachineTreeView() const;
  // The context's store and link; null while there is no context.
  CMachineManager* GetMachineManager() const;
  CServerLink* GetServerLink() const;
  CLiveWindows* LiveWindows() const { return m_live.get(); }
  CMachineChildFrm* MachineFrame() const { return m_machineFrame; }
  // The child frame that a window command (32895, 32896, ...) shows, or null.
  QMdiSubWindow* FrameOfCommand(int commandId) const;
  QMdiArea* MdiArea() const { return m_area; }
  CSystemTray* Tray() const { return m_tray.get(); }
  CSendMsgDlg* SendMessageDialog() const;
  CToolBarEx* QueryBar() const { return m_queryBar; }
  CToolBarEx* RuleBar() const { return m_ruleBar; }
  CToolBarEx* FilterBar() const { return m_filterBar; }
  QMenu* TrayMenu() const { return m_trayMenu; }
  // The menu bar's pop-up at index (0 系统设置 ... 7 帮助), or null.
  QMenu* MenuPopup(int index) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct CommandRow;
  struct MenuRow;

  void BuildCommandTable();
  void BuildMenus();
  bool CreateCommandBars();
  bool CreateStatusBar();
  void UpdateCommandState(int commandId);
  // Runs the registered dialog of a command on the context, which exists.
  DialogResult RunDialog(int commandId, const DialogArgs& args);
  const CommandRow* FindCommand(int commandId) const;

  // Commands.
  void OnConnect();
  void OnStopService();
  void OnRestartServer();
  void OnFactoryRules();
  void OnRightsView();
  void OnServerData(int commandId);
  void OnSettingsTransfer(bool exporting);
  void OnExportIpMac();
  void OnHide();
  void OnLanguage(std::u16string_view code);
  void OnShowFrame(int commandId);
  void CascadeFrames();  // 层叠窗口
  void OnArrangeIcons();
  void OnAutoUpdate();
  void OnAbout();
  void OnHelp();
  void OnMakerSite();
  void OnSendMessage();
  // A login succeeded: the console-on-server flag and the server's identity follow the server's address.
  void OnLoggedIn();
  void OnTrayShow();
  void OnTrayNotify(int reason);

  // What empties the store or closes the document. Every trigger goes through RequestTeardown: the modal
  // windows end as Cancel, innermost first, the command link's worker stops, and the teardown runs once the
  // event loops of those windows have returned. An exit outranks a new login that waits.
  enum class Teardown { kNewLogin, kNewLoginAfterFailure, kExit };
  void RequestTeardown(Teardown what);
  // Ends every modal window and pop-up; the loop level that the teardown waits for follows them.
  void EndModalWindows();
  void RunTeardownWhenUnwound();

  // The server data a command sends after its dialog; null when it cannot be built.
  std::unique_ptr<CXmlElement> ServerDataXml(int commandId) const;
  // Request 5048 with the element; false when it could not be composed.
  bool SendSettingsXml(const CXmlElement& element);
  // A request without fields with the session user id.
  void SendSessionCommand(uint32_t type);
  // The command link's gate again after a question or a dialog, in whose event loop the link can drop: false
  // with box 140 (172 before the machine document has started).
  bool CheckLinkAgain();
  // What holds the context goes first (the tree's commands with their dialogs, the send-message dialog), then
  // the context, then the document.
  void CloseDocument();
  uint32_t UserId() const;

  CConsoleSettings& m_settings;
  // The administration data; declared before the document, which the dispatcher fills them from.
  std::unique_ptr<CSettingsMgr> m_serverSettings;
  CUserManager m_users;
  CPortDefine m_ports;
  CAccountManager m_accounts;
  std::unique_ptr<CMachineDoc> m_doc;
  std::unique_ptr<CLiveWindows> m_live;
  std::optional<ConsoleContext> m_context;

  QString m_caption;
  CLinkStatusText m_linkStatus;  // what both links last said
  bool m_exiting = false;
  bool m_restart = false;
  bool m_created = false;
  std::optional<Teardown> m_teardown;  // asked for, not run yet
  int m_teardownLevel = 0;             // the event loop level at which it may run
  bool m_closing = false;              // the exit's teardown runs: the close is real
  ExitHooks m_exitHooks;

  QMdiArea* m_area = nullptr;
  CMdiBackgroundWnd* m_background = nullptr;
  CMachineChildFrm* m_machineFrame = nullptr;
  CMachineTreeView* m_treeView = nullptr;
  QPointer<CMachineTreeCommands> m_treeCommands;
  QPointer<CSendMsgDlg> m_sendMessage;
  CToolBarEx* m_queryBar = nullptr;
  CToolBarEx* m_ruleBar = nullptr;
  CToolBarEx* m_filterBar = nullptr;
  std::vector<QMenu*> m_popups;
  QMenu* m_trayMenu = nullptr;
  std::unique_ptr<CSystemTray> m_tray;
  QLabel* m_statusMessage = nullptr;  // the status bar's message pane

  std::vector<CommandRow> m_commands;
  std::map<int, DialogOpener> m_openers;
  // Administration commands whose change has not reached the server yet.
  std::set<int> m_unsentChanges;
};
