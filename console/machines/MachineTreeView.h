// The view of the machine control window: the tree of all machines, the groups in use and their machines. It
// mirrors the policy store of its document, applies what the reply dispatcher hands it, polls the server for
// the online list and the group list, leads a failed connect or a refused login to a new login, and sends the
// renames, moves and deletes that the user makes in the tree.
//
// Items keep keys (the group index, the machine's IPv4 address and MAC key) and never a pointer into the store;
// every operation looks the record up again by address when it acts.
#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/ReplyViews.h"

class CColumnTreeCtrl;
class CColumnTreeItem;
class CConsoleSettings;
class CMachineDoc;
class CMachineItem;
class CRequestComposer;
class CRule;
class CServerLink;
class CSettingsMgr;
class CTitleTip;
class ILiveViews;
struct AdminObjects;

class CMachineTreeView : public QWidget, public IReplyViews {
  Q_OBJECT

 public:
  // Item levels.
  static constexpr int kLevelRoot = 0;
  static constexpr int kLevelGroup = 1;
  static constexpr int kLevelMachine = 2;
  static constexpr int kLevelConnection = 3;
  static constexpr int kLevelNone = 10;
  // Sort modes (CMachineCompare).
  static constexpr int32_t kSortByAddress = 1;

  // The login dialog: true on OK, after it has stored the user, the server and the digest in the settings.
  using LoginDialog = std::function<bool(QWidget* parent)>;
  // The save dialog of the export: the chosen path, or empty on Cancel.
  using SavePathPicker = std::function<QString(QWidget* parent, const QString& proposed, const QString& filter,
                                               const QString& defaultSuffix)>;

  explicit CMachineTreeView(CMachineDoc& doc, QWidget* parent = nullptr);
  ~CMachineTreeView() override;

  // Starts the document with this view as the receiver of its replies, and leads the command link's give-up
  // to a new login. admin and settings must outlive the view. False when the document had been started.
  bool Start(const AdminObjects& admin, CConsoleSettings& settings);

  // The real-time windows that follow every group and machine change (null: none).
  void SetLiveWindows(ILiveViews* windows);
  // Without a login dialog a new login goes out with the stored settings as they are.
  void SetLoginDialog(LoginDialog dialog);
  void SetSavePathPicker(SavePathPicker picker);
  // After each rebuild (the main frame's stop-service check mark), and after the login chain once the tree
  // and the log views are rebuilt (the main frame lays out and maximises).
  void SetRebuiltHandler(std::function<void()> handler);
  // Called once a deleted group has left the tree.
  void SetGroupDeletedHandler(std::function<void(int32_t group)> handler);
  void SetLoggedInHandler(std::function<void()> handler);
  // Who runs a new login (the main frame, once every modal window has ended); afterFailure when the command
  // link gave up. Without one the view runs it itself, queued.
  void SetNewLoginRequest(std::function<void(bool afterFailure)> request);

  // The accessors that every editor and dialog uses.
  CMachineManager* GetMachineManager() override;
  CServerLink* GetServerLink() const;
  CColumnTreeCtrl& Tree() const { return *m_tree; }

  // What the reply dispatcher calls.
  void ClearViews() override;
  void OnMachineRecord(const CMachineItem& record, uint32_t carried) override;
  void InsertMachineItem(const CMachineItem& machine, int32_t group) override;
  void ExpandDefaultGroup() override;
  void OnLoggedIn() override;
  void OnGroupAdded(std::string_view name, std::string_view idText) override;
  void OnGroupDeleted(int32_t group) override;
  bool FindGroupItem(int32_t group) override { return GroupItem(group) != nullptr; }
  void UpdateRootText() override;
  void RefreshGroups() override;
  void RefreshMachines() override;
  void SetTimer(uint32_t id, int milliseconds) override;
  void Invalidate() override;
  void PostConnectCommand() override;
  void ShowMessage(std::u16string_view text) override;

  // Items. Finds give the first machine item, groups and machines in tree order.
  CColumnTreeItem* RootItem() const;
  CColumnTreeItem* GroupItem(int32_t group) const;
  CColumnTreeItem* FindMachineItemByIp(uint32_t addressNetworkOrder) const;
  CColumnTreeItem* FindMachineItemByMac(const uint8_t mac[6]) const;  // an all-zero MAC finds none
  // Names and mark names compare ignoring case as ANSI text.
  CColumnTreeItem* FindMachineItemByName(std::u16string_view name) const;
  CColumnTreeItem* FindMachineItemByMark(std::u16string_view mark) const;
  int GetItemLevel(const CColumnTreeItem* item) const;
  int CountMachineItems() const;
  // The group index of a group item (or of a machine item's group), -1 for others.
  int32_t GroupOfItem(const CColumnTreeItem* item) const;
  // The store's record of a machine item, by the item's address; null for other items and unknown machines.
  CMachineItem* RecordOf(const CColumnTreeItem* item) const;

  // Moves the item and the record under the group (group 0 when it has no item); false when the item lies
  // there already.
  bool MoveMachineItem(CColumnTreeItem* item, CMachineItem& record, int32_t group);
  // Every machine of other groups whose address (host byte order) lies in [first, last].
  void MoveIpRangeToGroup(uint32_t first, uint32_t last, int32_t group);
  // The log views drop the machine, then the item goes.
  void RemoveMachineItem(CColumnTreeItem* item);
  void UpdateMachineItem(const CMachineItem& record, bool identityChanged, bool onlineChanged);
  void RebuildTree();
  // Sets the column's width to what its shown labels need.
  void FitColumnToLabels();

  // The user's changes. Each needs the right on the groups concerned (box 143) and a logged-in link (box 140,
  // nothing sent or changed); the tree changes at once and does not wait for the server.
  // A group's new name (the end of a label edit): box 133 for an empty name; true when it was taken.
  bool RenameGroup(int32_t group, const QString& text);
  // Request 134 and the local move of a machine from one group to another.
  bool MoveMachine(CColumnTreeItem* item, int32_t from, int32_t to);
  // A machine dropped on an item: beeps unless it lands on another group, then moves it.
  bool DropMachine(CColumnTreeItem* dragged, CColumnTreeItem* target);
  // After Yes on box 166: request 34, the machine marked deleted, its item removed.
  bool DeleteMachine(CColumnTreeItem* item);
  // Starts editing the selected item's label when it is a group item.
  void BeginRenameGroup();

  void SortMachines(int32_t mode);
  int32_t GetSortMode() const { return m_sortMode; }

  // The pop-up information of an item; empty for none (a machine item without a record is removed).
  QString ItemTipText(CColumnTreeItem* item);

  // The save dialog, then the export; false when cancelled, without a tree, or after box 61730 when the file
  // could not be written, which leaves an earlier file at the path as it was.
  bool ExportTree();
  bool ExportTreeTo(const QString& path) const;

  bool CanManageGroup(std::u16string_view groupName, int32_t group) const;
  bool CanQueryGroup(std::u16string_view groupName, int32_t group) const;

  // A new login: the links closed, the tree and the store emptied, the login dialog, and on OK the login sent
  // on a new connection. False when nothing was sent.
  bool ConnectToServer();
  // A new login asked for (the tree's command, a reply): handed to the new-login request.
  void RequestNewLogin();
  // The command link gave up connecting: handed to the new-login request.
  void OnConnectFailed();  // WM_USER+101
  // What the request runs: after a failure box 317 first, then ConnectToServer.
  bool RunNewLogin(bool afterFailure);
  // The login dialog of a new login is open.
  bool IsConnecting() const { return m_connecting; }

  // One expiry of timer 100 or 101.
  void OnTimer(uint32_t id);
  // A timer's period in milliseconds, or -1 while it is stopped.
  int TimerPeriod(uint32_t id) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CGroupLabelDelegate;

  CRule* GroupRuleOf(int32_t group) const;
  std::u16string GroupName(int32_t group) const;
  uint32_t UserId() const;
  bool LinkReady() const;
  // A change the server must hear of: false with box 140 when the link is down.
  bool CheckLinkForChange();
  bool CheckRight(int32_t group);
  // Composes with build and sends; false when nothing could be composed.
  bool Send(const std::function<size_t(CRequestComposer&, std::string&)>& build);
  // The new machine item under the group's item (group 0's when it has none), or null without either.
  CColumnTreeItem* AddMachineItem(const CMachineItem& machine, int32_t group);
  // The label, keys and image of an item after its record changed.
  void ShowRecord(CColumnTreeItem* item, const CMachineItem& record);
  void GroupListToSettings();
  // The item (and the log views' items) under the group's item, or group 0's when it has none; the record
  // stays as it is. False when the item lies there already.
  bool PlaceMachineItem(CColumnTreeItem* item, const CMachineItem& record, int32_t group);
  void OnEndLabelEdit(int32_t group, const QString& text);

  // Drag and drop of a machine onto a group.
  void BeginDrag(CColumnTreeItem* item);
  void DragMove(const QPoint& at);
  void EndDrag(const QPoint& at);
  void SetDropHighlight(CColumnTreeItem* item);
  void ShowTip(const QPoint& at);

  CMachineDoc& m_doc;
  CColumnTreeCtrl* m_tree;
  CTitleTip* m_tip;
  ILiveViews* m_live = nullptr;
  CSettingsMgr* m_serverSettings = nullptr;
  CConsoleSettings* m_settings = nullptr;
  LoginDialog m_loginDialog;
  SavePathPicker m_savePicker;
  std::function<void()> m_onRebuilt;
  std::function<void(int32_t)> m_onGroupDeleted;
  std::function<void(bool afterFailure)> m_newLoginRequest;
  std::function<void()> m_onLoggedIn;
  int32_t m_sortMode = kSortByAddress;
  bool m_editLabels = false;
  bool m_connecting = false;
  QTimer m_onlineTimer;
  QTimer m_groupTimer;

  // Drag state: the dragged machine by its address; the highlighted drop target.
  std::optional<uint32_t> m_dragPress;  // the machine under a left press, until a drag starts
  QPoint m_pressAt;
  std::optional<uint32_t> m_dragging;
  QPersistentModelIndex m_dropHighlight;
};
