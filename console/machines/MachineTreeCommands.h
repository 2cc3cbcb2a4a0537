// The context menus of the machine tree (the root's, a group's and a machine's with its move pop-up) and the
// commands behind them: each checks the selected item's level and the console user's right on the group
// concerned, then sends its request and changes the console's copy, or opens a dialog through the main frame.
// They work on the console's context, so they exist only while the machine document runs.
#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "console/session/ConsoleContext.h"

class CColumnTreeItem;
class CMachineItem;
class CMachineTreeView;
class CSendMsgDlg;
class QAction;
class QMenu;

// What the commands open through the main frame and the machine dialogs. An entry left empty keeps its menu
// entries disabled. The machine dialogs' entries get the commands' context; the frame's commands run on the
// frame's own.
struct TreeCommandHooks {
  std::function<void()> globalRule;                                 // the frame's global rule command
  std::function<void()> advancedRules;                              // the frame's advanced-rule command
  std::function<void(int32_t group)> groupRule;                     // the group rule dialog for the group
  std::function<void(int32_t group, uint32_t address)> singleRule;  // the single-machine rule dialog
  // The machine backup and the full-page backup dialogs, with the presets of the item's level: a machine's
  // group and address, a group and -1, or -1 and -1.
  std::function<void(int32_t group, uint32_t address)> backupRule;
  std::function<void(int32_t group, uint32_t address)> pageMonitoring;
  std::function<void()> libraries;  // the frame's library command
  // A query dialog of the frame (its command) with the presets of the command's level: a machine's group and
  // address, a group and -1, or -1 and -1.
  std::function<void(int frameCommand, int32_t group, uint32_t address)> logQuery;
  // The frame's send-message command: the dialog shown (created on first use) with a rebuilt tree.
  std::function<CSendMsgDlg*()> sendMessage;
  // The add-machine dialog filled for the group (-1 for all) and shown.
  std::function<void(const ConsoleContext& context, int32_t group)> addMachine;
  // The find dialog: true on OK with the kind (0 address, 1 MAC, 3 machine name, 4 mark name) and the text.
  std::function<bool(QWidget* parent, int& kind, std::u16string& text)> findMachine;
  // The modify dialog, modal, on the machine at address: after OK the address of the record it holds now.
  std::function<std::optional<uint32_t>(const ConsoleContext& context, QWidget* parent, uint32_t address)>
      modifyMachine;
  // Whether the main frame offers a command now (its dialog registered); when set, the entries that run a
  // frame command follow it.
  std::function<bool(int frameCommand)> frameCommandAvailable;
};

// The hooks that the machine dialogs serve: the add-machine dialog (created hidden on first use, a child of
// the view, destroyed with the last copy of the hooks), the find dialog and the modify dialog.
TreeCommandHooks MachineDialogHooks(CMachineTreeView& view);

class CMachineTreeCommands : public QObject {
  Q_OBJECT

 public:
  // Takes over the context menu of the view's tree. The view and the context's objects must outlive the
  // commands.
  CMachineTreeCommands(CMachineTreeView& view, const ConsoleContext& context, TreeCommandHooks hooks);
  ~CMachineTreeCommands() override;

  void SetHooks(TreeCommandHooks hooks);

  // The menu for an item of the tree (null: empty space, which selects the root), with its move pop-up
  // anew; null for a level-3 item.
  QMenu* PrepareMenu(CColumnTreeItem* item);
  QMenu* Menu(int menuId) const;
  // A right click at a point of the tree's viewport: the menu of the item there, tracked at the cursor.
  void OnRClick(const QPoint& at);

  // Runs a command on the selected item; ids outside the table do nothing.
  void OnCommand(int id);

 private:
  void BuildMenus();
  void Connect(QAction* action);
  void RebuildMoveMenu();
  void UpdateEnabled();

  // Rights: box 143 when the console user may not set rules (or read the logs) of the group; -1 is the root.
  bool CheckRule(int32_t group);
  // Box 140 when the command link is not logged in.
  bool CheckLink();
  bool SendRequest(const std::function<size_t(class CRequestComposer&, std::string&)>& build);
  uint32_t UserId() const;
  std::u16string GroupName(int32_t group) const;

  // The selected machine's item and its record looked up again; an item without one is removed.
  CMachineItem* SelectedRecord(CColumnTreeItem*& item);
  // What a command of every level passes for the selected item: a machine's group and address, a group and
  // -1, else -1 and -1. None when the selected machine's record is gone (its item is removed).
  std::optional<std::pair<int32_t, uint32_t>> LevelTarget();
  // A dialog of every level behind the rule right on the level's group.
  void LevelRuleDialog(const std::function<void(int32_t group, uint32_t address)>& hook);
  // Box 143 when the console user may not read the logs of the group; -1 is the root.
  bool CheckLog(int32_t group);
  // A query command of the tree: its level, its right, then the frame's query dialog.
  void LogQuery(int id);

  void AddGroup();
  void AddMachine();
  void FindMachine();
  void Refresh();
  void Sort(int mode);
  void GlobalRule();
  void AdvancedRules();
  void ResetBoundIps();
  void SendMessage(int id);
  void DeleteGroupMachines();
  void DeleteGroup();
  void RenameGroup();
  void DeleteMachine();
  void ModifyMachine();
  void SingleRule();
  void GroupRule();
  void Libraries();
  void MoveMachine(int32_t group);

  CMachineTreeView& view_;
  const ConsoleContext m_context;
  TreeCommandHooks hooks_;
  QMenu* rootMenu_ = nullptr;
  QMenu* groupMenu_ = nullptr;
  QMenu* machineMenu_ = nullptr;
  QMenu* moveMenu_ = nullptr;
};
