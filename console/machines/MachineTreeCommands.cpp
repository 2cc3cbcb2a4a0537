/*
 * Builds the machine tree's context menus and carries out the commands chosen in them. A
 * right-click goes through PrepareMenu, which picks the menu by the level of the item under the
 * mouse and refreshes which entries are enabled; the chosen action then reaches OnCommand with its
 * command id. The handlers read the tree's current item afresh, check the user's rights and, where
 * they send a request, the link. They end in a packet to the server, a call on the view, or a hook
 * that opens a dialog. Hooks may be empty: the menus grey out the entries that need them, and the
 * handlers test them again before calling.
 */
#include "console/machines/MachineTreeCommands.h"

#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeEx.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/machines/AddMachineDlg.h"
#include "console/machines/FindMachineDlg.h"
#include "console/machines/MachineTreeView.h"
#include "console/machines/MotifyMachineInfoDlg.h"
#include "console/machines/SendMessageDlg.h"
#include "console/session/LinkGateBox.h"
#include "link/MessageTypes.h"
#include "link/PollTimers.h"
#include "link/RequestComposer.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/SharedIds.h"
#include "res/ids/TreeCommandIds.h"

namespace {

// The group number that stands for the whole tree in right checks and hook calls.
// DeleteGroupMachines and DeleteGroup also compare the user's own m_nOPGid with it.
constexpr int32_t kAllGroups = -1;
// Passed to the hooks in place of a machine address when the target is a group or the whole tree.
constexpr uint32_t kNoAddress = 0xFFFFFFFF;
constexpr int32_t kListedGroups = 99;  // a list of groups offers indexes 0 to 98
// Refresh sets both timers at once; the different delays put the group timer 200 ms behind the
// online timer.
constexpr int kRefreshOnlineMs = 2000;
constexpr int kRefreshGroupsMs = 2200;

// The tree's query commands: the level each needs (the table's three sets of four), and the frame's dialog.
enum class QueryLevel { kRoot, kGroup, kMachine, kAny };
// Ties a menu command to the level that gives its target and to the frame command handed to the
// logQuery hook. The log queries of the root, group and machine menus share one frame command, so
// the level is what tells them apart.
struct TreeQuery {
  int id;
  QueryLevel level;
  int frameCommand;
};
// Row order doesn't matter here, as FindTreeQuery searches by id. A query command without a row
// would stay enabled in the menus and do nothing when chosen, because UpdateEnabled and OnCommand
// both recognise queries by this table.
constexpr TreeQuery kTreeQueries[] = {
    {ids::ID_TREE_ROOT_LOG_QUERY, QueryLevel::kRoot, ids::ID_TREE_FRAME_LOG_QUERY},
    {ids::ID_TREE_ROOT_HTTP_FILE_QUERY, QueryLevel::kRoot, ids::ID_TREE_FRAME_HTTP_FILE_QUERY},
    {ids::ID_TREE_ROOT_OTHER_FILE_QUERY, QueryLevel::kRoot, ids::ID_TREE_FRAME_FTP_FILE_QUERY},
    {ids::ID_TREE_ROOT_MAIL_QUERY, QueryLevel::kRoot, ids::ID_TREE_FRAME_MAIL_QUERY},
    {ids::ID_TREE_GROUP_LOG_QUERY, QueryLevel::kGroup, ids::ID_TREE_FRAME_LOG_QUERY},
    {ids::ID_TREE_GROUP_HTTP_FILE_QUERY, QueryLevel::kGroup, ids::ID_TREE_FRAME_HTTP_FILE_QUERY},
    {ids::ID_TREE_GROUP_OTHER_FILE_QUERY, QueryLevel::kGroup, ids::ID_TREE_FRAME_FTP_FILE_QUERY},
    {ids::ID_TREE_GROUP_MAIL_QUERY, QueryLevel::kGroup, ids::ID_TREE_FRAME_MAIL_QUERY},
    {ids::ID_TREE_MACHINE_LOG_QUERY, QueryLevel::kMachine, ids::ID_TREE_FRAME_LOG_QUERY},
    {ids::ID_TREE_MACHINE_HTTP_FILE_QUERY, QueryLevel::kMachine, ids::ID_TREE_FRAME_HTTP_FILE_QUERY},
    {ids::ID_TREE_MACHINE_OTHER_FILE_QUERY, QueryLevel::kMachine, ids::ID_TREE_FRAME_FTP_FILE_QUERY},
    {ids::ID_TREE_MACHINE_MAIL_QUERY, QueryLevel::kMachine, ids::ID_TREE_FRAME_MAIL_QUERY},
    {ids::ID_TREE_ALARM_QUERY, QueryLevel::kAny, ids::ID_TREE_FRAME_WARN_QUERY},
    {ids::ID_TREE_FULL_PAGE_QUERY, QueryLevel::kAny, ids::ID_TREE_FRAME_WEB_PAGE_QUERY},
    {ids::ID_TREE_CHAT_QUERY, QueryLevel::kAny, ids::ID_TREE_FRAME_CHAT_QUERY},
};

const TreeQuery* FindTreeQuery(int id) {
  for (const TreeQuery& query : kTreeQueries)
    if (query.id == id) return &query;
  // Null means that the id is not a query command; UpdateEnabled and OnCommand then go on to their
  // switches.
  return nullptr;
}

// The id is stored twice: as the control id, and as the action's data, which Connect and
// UpdateEnabled read back. An action added without data would read as command 0.
QAction* AddCommand(QMenu* menu, int id, const QString& text) {
  QAction* action = menu->addAction(text);
  SetControlId(action, id);
  action->setData(id);
  return action;
}

QAction* AddCommand(QMenu* menu, int id, int textId) { return AddCommand(menu, id, Str(textId)); }

// The parent owns the menu through Qt's object tree, so it needs no delete of its own.
QMenu* NewMenu(QWidget* parent, int menuId, int titleId) {
  auto* menu = new QMenu(Str(titleId), parent);
  SetControlId(menu, menuId);
  return menu;
}

void AddSortMenu(QMenu* menu) {
  QMenu* sort = menu->addMenu(Str(ids::IDS_TREE_MENU_SORT));
  SetControlId(sort, ids::IDR_TREE_MENU_SORT);
  // Counts on five consecutive command ids and five consecutive strings in the same order.
  // OnCommand gets the mode back by subtraction: ID_TREE_SORT_BY_NAME + 3 becomes Sort(3).
  for (int mode = 0; mode < 5; ++mode)
    AddCommand(sort, ids::ID_TREE_SORT_BY_NAME + mode, ids::IDS_TREE_MENU_SORT_FIRST + mode);
}

// The query entries of a menu: the level's four, then the alarm, full-page and chat queries.
void AddQueries(QMenu* menu, int firstQuery) {
  menu->addSeparator();
  // firstQuery must be the first of four consecutive ids that run in the same order as the strings
  // from IDS_TREE_MENU_LOG_QUERY on; otherwise an entry would show one query's text and start
  // another.
  for (int i = 0; i < 4; ++i) AddCommand(menu, firstQuery + i, ids::IDS_TREE_MENU_LOG_QUERY + i);
  AddCommand(menu, ids::ID_TREE_ALARM_QUERY, ids::IDS_TREE_MENU_ALARM_QUERY);
  AddCommand(menu, ids::ID_TREE_FULL_PAGE_QUERY, ids::IDS_TREE_MENU_FULL_PAGE_QUERY);
  // These last three ids are the same in all three menus. Their target comes from the selection
  // when the command runs, not from the menu they were chosen in.
  AddCommand(menu, ids::ID_TREE_CHAT_QUERY, ids::IDS_TREE_MENU_CHAT_QUERY);
}

// Every action of a menu and of its pop-ups.
void ForEachAction(QMenu* menu, const std::function<void(QAction*)>& visit) {
  for (QAction* action : menu->actions()) {
    // An action that opens a pop-up is not visited itself, only the actions inside it, since it
    // carries no command id. Separators are left out for the same reason.
    if (QMenu* sub = action->menu()) {
      ForEachAction(sub, visit);
    } else if (!action->isSeparator()) {
      visit(action);
    }
  }
}

}  // namespace

// Fills in just the three hooks that this code can serve with dialogs of its own. The others stay
// empty, which greys out their commands until SetHooks or the caller supplies them.
TreeCommandHooks MachineDialogHooks(CMachineTreeView& view) {
  TreeCommandHooks hooks;
  // The add-machine dialog holds the context it was made with: it goes when the hooks go.
  const std::shared_ptr<QPointer<CAddMachineDlg>> dialog(new QPointer<CAddMachineDlg>,
                                                         [](QPointer<CAddMachineDlg>* held) {
                                                           // The QPointer turns null when the dialog has
                                                           // already been destroyed elsewhere, and deleting
                                                           // null does nothing, so the dialog is not deleted
                                                           // twice. Copies of the hook share this holder; the
                                                           // last one to go runs this.
                                                           delete held->data();
                                                           delete held;
                                                         });
  hooks.addMachine = [&view, dialog](const ConsoleContext& context, int32_t group) {
    // The dialog is made on first use and kept for later calls, which only refill its group lists.
    // A later call's context is therefore not passed on: the dialog keeps the one from the call
    // that created it.
    if (!*dialog) {
      *dialog = new CAddMachineDlg(&view, context, group);
      // Connected only when the dialog is created. Connecting on each call would run
      // MoveIpRangeToGroup several times for one signal.
      QObject::connect(*dialog, &CAddMachineDlg::IpRangeMoved, &view, &CMachineTreeView::MoveIpRangeToGroup);
    }
    (*dialog)->FillGroupCombos(group);
    (*dialog)->showNormal();
  };
  hooks.findMachine = &RunFindMachineDlg;
  hooks.modifyMachine = [](const ConsoleContext& context, QWidget* parent,
                           uint32_t address) -> std::optional<uint32_t> {
    // The dialog lives on the stack, so the record's address has to be copied out before the
    // function returns. A cancelled dialog and a missing record both give nullopt, which
    // ModifyMachine takes as nothing to update.
    CMotifyMachineInfoDlg dialog(parent, context, address);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // After an address change this is the record under the new address.
    const CMachineItem* record = dialog.Record();
    return record ? std::optional<uint32_t>(record->m_dwIp) : std::nullopt;
  };
  return hooks;
}

CMachineTreeCommands::CMachineTreeCommands(CMachineTreeView& view, const ConsoleContext& context,
                                           TreeCommandHooks hooks)
    : QObject(&view), view_(view), m_context(context), hooks_(std::move(hooks)) {
  // The menus are built once. Which entries are enabled is not settled here but in PrepareMenu,
  // each time a menu is about to open.
  BuildMenus();
  CColumnTreeCtrl& tree = view_.Tree();
  // With this policy Qt emits customContextMenuRequested instead of handling the menu event
  // itself; without it OnRClick would not be called.
  tree.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&tree, &QWidget::customContextMenuRequested, this, &CMachineTreeCommands::OnRClick);
}

CMachineTreeCommands::~CMachineTreeCommands() = default;

// Needs no rebuilding of the menus: UpdateEnabled reads the current hooks at the next opening, and
// the handlers read them when they run.
void CMachineTreeCommands::SetHooks(TreeCommandHooks hooks) { hooks_ = std::move(hooks); }

// The same command id may sit in several menus under different texts; ID_TREE_GLOBAL_RULE, for
// example, is in all three. One handler serves them all, since OnCommand sees just the id.
void CMachineTreeCommands::BuildMenus() {
  rootMenu_ = NewMenu(&view_, ids::IDR_TREE_MENU_ROOT, ids::IDS_TREE_MENU_GLOBAL_RULE);
  AddCommand(rootMenu_, ids::ID_TREE_GLOBAL_RULE, ids::IDS_TREE_MENU_GLOBAL_RULE);
  AddCommand(rootMenu_, ids::ID_TREE_ROOT_ADVANCED_RULES, ids::IDS_TREE_MENU_ADVANCED_RULES);
  AddCommand(rootMenu_, ids::ID_TREE_LIBRARIES, ids::IDS_TREE_MENU_LIBRARIES);
  AddCommand(rootMenu_, ids::ID_TREE_BACKUP_RULE, ids::IDS_TREE_MENU_BACKUP);
  AddCommand(rootMenu_, ids::ID_TREE_PAGE_MONITORING, ids::IDS_TREE_MENU_PAGE_MONITORING);
  rootMenu_->addSeparator();
  AddCommand(rootMenu_, ids::ID_TREE_ADD_GROUP, ids::IDS_TREE_MENU_ADD_GROUP);
  AddCommand(rootMenu_, ids::ID_TREE_ADD_MACHINE, ids::IDS_TREE_MENU_ADD_MACHINE);
  AddCommand(rootMenu_, ids::ID_TREE_FIND_MACHINE, ids::IDS_TREE_MENU_FIND);
  AddCommand(rootMenu_, ids::ID_TREE_RESET_BOUND_IPS, ids::IDS_TREE_MENU_RESET_BOUND_IPS);
  AddCommand(rootMenu_, ids::ID_TREE_SEND_TO_ALL, ids::IDS_TREE_MENU_SEND_TO_ALL);
  rootMenu_->addSeparator();
  AddSortMenu(rootMenu_);
  AddCommand(rootMenu_, ids::ID_TREE_REFRESH, ids::IDS_TREE_MENU_REFRESH);
  AddQueries(rootMenu_, ids::ID_TREE_ROOT_LOG_QUERY);

  groupMenu_ = NewMenu(&view_, ids::IDR_TREE_MENU_GROUP, ids::IDS_TREE_MENU_GROUP_RULE);
  AddCommand(groupMenu_, ids::ID_TREE_GROUP_RULE, ids::IDS_TREE_MENU_GROUP_RULE);
  AddCommand(groupMenu_, ids::ID_TREE_GROUP_ADVANCED_RULES, ids::IDS_TREE_MENU_ADVANCED_RULES);
  AddCommand(groupMenu_, ids::ID_TREE_GLOBAL_RULE, ids::IDS_TREE_MENU_VIEW_GLOBAL_RULE);
  AddCommand(groupMenu_, ids::ID_TREE_BACKUP_RULE, ids::IDS_TREE_MENU_BACKUP);
  AddCommand(groupMenu_, ids::ID_TREE_PAGE_MONITORING, ids::IDS_TREE_MENU_PAGE_MONITORING);
  groupMenu_->addSeparator();
  AddCommand(groupMenu_, ids::ID_TREE_ADD_MACHINE, ids::IDS_TREE_MENU_ADD_MACHINE);
  AddCommand(groupMenu_, ids::ID_TREE_FIND_MACHINE, ids::IDS_TREE_MENU_FIND);
  AddCommand(groupMenu_, ids::ID_TREE_RENAME_GROUP, ids::IDS_TREE_MENU_RENAME);
  AddCommand(groupMenu_, ids::ID_TREE_DELETE_GROUP_MACHINES, ids::IDS_TREE_MENU_DELETE_GROUP_MACHINES);
  AddCommand(groupMenu_, ids::ID_TREE_DELETE_GROUP, ids::IDS_TREE_MENU_DELETE_GROUP);
  AddCommand(groupMenu_, ids::ID_TREE_SEND_TO_GROUP, ids::IDS_TREE_MENU_SEND_TO_GROUP);
  groupMenu_->addSeparator();
  AddSortMenu(groupMenu_);
  AddCommand(groupMenu_, ids::ID_TREE_REFRESH, ids::IDS_TREE_MENU_REFRESH);
  AddQueries(groupMenu_, ids::ID_TREE_GROUP_LOG_QUERY);

  // The move pop-up goes in at position 5 each time the menu opens.
  machineMenu_ = NewMenu(&view_, ids::IDR_TREE_MENU_MACHINE, ids::IDS_TREE_MENU_MACHINE_TITLE);
  AddCommand(machineMenu_, ids::ID_TREE_SINGLE_RULE, ids::IDS_TREE_MENU_SINGLE_RULE);
  AddCommand(machineMenu_, ids::ID_TREE_GROUP_RULE, ids::IDS_TREE_MENU_VIEW_GROUP_RULE);
  AddCommand(machineMenu_, ids::ID_TREE_GLOBAL_RULE, ids::IDS_TREE_MENU_VIEW_GLOBAL_RULE);
  AddCommand(machineMenu_, ids::ID_TREE_BACKUP_RULE, ids::IDS_TREE_MENU_BACKUP);
  AddCommand(machineMenu_, ids::ID_TREE_PAGE_MONITORING, ids::IDS_TREE_MENU_PAGE_MONITORING);
  // Entry 5 counted from 0, and so the one that the move pop-up is inserted in front of. Adding or
  // removing an entry above it shifts the place where the pop-up appears.
  AddCommand(machineMenu_, ids::ID_TREE_MODIFY_MACHINE, ids::IDS_TREE_MENU_MODIFY_MACHINE);
  AddCommand(machineMenu_, ids::ID_TREE_DELETE_MACHINE, ids::IDS_TREE_MENU_DELETE_MACHINE);
  AddCommand(machineMenu_, ids::ID_TREE_FIND_MACHINE, ids::IDS_TREE_MENU_FIND);
  AddCommand(machineMenu_, ids::ID_TREE_SEND_TO_MACHINE, ids::IDS_TREE_MENU_SEND);
  AddCommand(machineMenu_, ids::ID_TREE_REFRESH, ids::IDS_TREE_MENU_REFRESH);
  AddQueries(machineMenu_, ids::ID_TREE_MACHINE_LOG_QUERY);

  // Runs after all three menus are complete, because only actions that exist by now get connected.
  // The sort pop-ups are reached through the recursion; the move pop-up does not exist yet, so
  // RebuildMoveMenu connects its own actions.
  for (QMenu* menu : {rootMenu_, groupMenu_, machineMenu_}) ForEachAction(menu, [this](QAction* a) { Connect(a); });
}

void CMachineTreeCommands::Connect(QAction* action) {
  // The id is read now and kept in the lambda, so the action's data must be set before this call.
  // With this as the context object, Qt drops the connection when the command object is destroyed.
  connect(action, &QAction::triggered, this, [this, id = action->data().toInt()] { OnCommand(id); });
}

QMenu* CMachineTreeCommands::Menu(int menuId) const {
  switch (menuId) {
    case ids::IDR_TREE_MENU_ROOT:
      return rootMenu_;
    case ids::IDR_TREE_MENU_GROUP:
      return groupMenu_;
    case ids::IDR_TREE_MENU_MACHINE:
      return machineMenu_;
    default:
      return nullptr;
  }
}

void CMachineTreeCommands::RebuildMoveMenu() {
  // The old pop-up has to go first, or each opening of the machine menu would add one more.
  if (moveMenu_) {
    machineMenu_->removeAction(moveMenu_->menuAction());
    delete moveMenu_;
  }
  moveMenu_ = new QMenu(Str(ids::IDS_TREE_MOVE_TO), machineMenu_);
  SetControlId(moveMenu_, ids::IDR_TREE_MENU_MOVE);
  const CMachineManager& store = m_context.m_store;
  // Stops at the smaller of the two limits, so neither the store's group list nor the 99 listed
  // indexes are overrun.
  for (int32_t g = 0; g < kListedGroups && static_cast<size_t>(g) < store.GetGroupCount(); ++g) {
    const CMachineGroup* rule = store.GetGroupRule(g);
    // Unused groups are skipped, but the ids are not closed up: with group 1 unused, group 2 still
    // gets ID_TREE_MOVE_FIRST + 2, and OnCommand gets 2 back as the target group.
    if (!rule || rule->m_nUsed != 1) continue;
    Connect(AddCommand(moveMenu_, ids::ID_TREE_MOVE_FIRST + g, QString::fromStdU16String(FromAnsi(rule->GetName()))));
  }
  // If the menu had fewer entries than the position asks for, value() would return null and Qt
  // would append the pop-up at the end.
  machineMenu_->insertMenu(machineMenu_->actions().value(ids::kMoveSubmenuPosition), moveMenu_);
}

// An enabled entry means that something exists to carry the command out. Rights and the state of
// the link are not looked at here; the handlers check them and tell the user.
void CMachineTreeCommands::UpdateEnabled() {
  auto frameHas = [this](const auto& hook, int frameCommand) {
    // The hook must be set. The frame is asked as well only if frameCommandAvailable is set;
    // without that hook the first test decides alone.
    return static_cast<bool>(hook) && (!hooks_.frameCommandAvailable || hooks_.frameCommandAvailable(frameCommand));
  };
  auto available = [&](int id) {
    if (const TreeQuery* query = FindTreeQuery(id)) return frameHas(hooks_.logQuery, query->frameCommand);
    switch (id) {
      case ids::ID_TREE_GLOBAL_RULE:
        return frameHas(hooks_.globalRule, ids::ID_TREE_FRAME_GLOBAL_RULE);
      case ids::ID_TREE_ROOT_ADVANCED_RULES:
      case ids::ID_TREE_GROUP_ADVANCED_RULES:
        return frameHas(hooks_.advancedRules, ids::ID_TREE_ADVANCED_RULES);
      case ids::ID_TREE_GROUP_RULE:
        return frameHas(hooks_.groupRule, ids::ID_TREE_FRAME_GROUP_RULE);
      case ids::ID_TREE_SINGLE_RULE:
        return frameHas(hooks_.singleRule, ids::ID_TREE_FRAME_IP_RULE);
      case ids::ID_TREE_BACKUP_RULE:
        return frameHas(hooks_.backupRule, ids::ID_TREE_FRAME_BACKUP_RULE);
      case ids::ID_TREE_PAGE_MONITORING:
        return frameHas(hooks_.pageMonitoring, ids::ID_TREE_FRAME_PAGE_MONITORING);
      case ids::ID_TREE_LIBRARIES:
        return frameHas(hooks_.libraries, ids::ID_TREE_FRAME_LIBRARIES);
      case ids::ID_TREE_SEND_TO_ALL:
      case ids::ID_TREE_SEND_TO_GROUP:
      case ids::ID_TREE_SEND_TO_MACHINE:
        return frameHas(hooks_.sendMessage, ids::ID_TREE_SEND_MESSAGE);
      case ids::ID_TREE_ADD_MACHINE:
        return static_cast<bool>(hooks_.addMachine);
      case ids::ID_TREE_FIND_MACHINE:
        return static_cast<bool>(hooks_.findMachine);
      case ids::ID_TREE_MODIFY_MACHINE:
        return static_cast<bool>(hooks_.modifyMachine);
      default:
        // Commands that need no hook, such as adding a group, sorting, refreshing and moving, are
        // always enabled.
        return true;
    }
  };
  for (QMenu* menu : {rootMenu_, groupMenu_, machineMenu_}) {
    ForEachAction(menu, [&](QAction* action) { action->setEnabled(available(action->data().toInt())); });
  }
}

QMenu* CMachineTreeCommands::PrepareMenu(CColumnTreeItem* item) {
  CColumnTreeCtrl& tree = view_.Tree();
  // A click beside the items counts as a click on the root. The root is made current because the
  // handlers work from the current item and would otherwise act on whatever was selected before.
  if (!item) {
    if (CColumnTreeItem* root = view_.RootItem()) tree.setCurrentItem(root);
    UpdateEnabled();
    return rootMenu_;
  }
  QMenu* menu = nullptr;
  switch (view_.GetItemLevel(item)) {
    case CMachineTreeView::kLevelRoot:
      menu = rootMenu_;
      break;
    case CMachineTreeView::kLevelGroup:
      menu = groupMenu_;
      break;
    case CMachineTreeView::kLevelMachine:
      // Rebuilt at each opening, since groups may have been added, renamed or deleted since the
      // last one.
      RebuildMoveMenu();
      menu = machineMenu_;
      break;
    default:
      // Other levels have no menu; OnRClick then shows nothing.
      return nullptr;
  }
  UpdateEnabled();
  return menu;
}

void CMachineTreeCommands::OnRClick(const QPoint& at) {
  CColumnTreeCtrl& tree = view_.Tree();
  // Both itemAt and the mapping take the point in viewport coordinates. Mapping it through the
  // tree widget itself would shift the menu by the height of any header.
  if (QMenu* menu = PrepareMenu(tree.itemAt(at))) menu->exec(tree.viewport()->mapToGlobal(at));
}

// Checks and sends

uint32_t CMachineTreeCommands::UserId() const { return static_cast<uint32_t>(m_context.m_rights.m_nUserId); }

std::u16string CMachineTreeCommands::GroupName(int32_t group) const {
  // The whole tree has no group record, so its name comes from the string table. A number without
  // a record gives an empty name.
  if (group == kAllGroups) return LoadStr(ids::IDS_ALL_MACHINES);
  const CRule* rule = m_context.m_store.GetGroupRule(CPolicyStore::NormalGroup(group));
  return rule ? FromAnsi(rule->GetName()) : std::u16string();
}

// Shows the message itself when the right is missing, so callers just return. The name and number
// of the group both go to the view, which decides.
bool CMachineTreeCommands::CheckRule(int32_t group) {
  if (view_.CanManageGroup(GroupName(group), group)) return true;
  ShowStringBox(&view_, ids::IDS_NO_RIGHT);
  return false;
}

// Works like CheckRule but asks for the right to query, which the view judges separately from the
// right to manage.
bool CMachineTreeCommands::CheckLog(int32_t group) {
  if (view_.CanQueryGroup(GroupName(group), group)) return true;
  ShowStringBox(&view_, ids::IDS_NO_RIGHT);
  return false;
}

bool CMachineTreeCommands::CheckLink() { return PassLinkGate(&view_, &m_context.m_link); }

// build writes the packet and returns 0 when it could not compose one; nothing is sent then and
// the result is false. True means that the packet was handed to the link, not that the server has
// answered.
bool CMachineTreeCommands::SendRequest(const std::function<size_t(CRequestComposer&, std::string&)>& build) {
  std::string packet;
  if (build(m_context.m_link.Composer(), packet) == 0) return false;
  m_context.m_link.SendString(std::move(packet));
  return true;
}

// Null when the selection is not a machine or its record is gone. In the first case item still
// holds the selected item, if there is one, so callers must go by the returned record.
CMachineItem* CMachineTreeCommands::SelectedRecord(CColumnTreeItem*& item) {
  item = CColumnTreeCtrl::ItemOf(view_.Tree().currentItem());
  if (!item || view_.GetItemLevel(item) != CMachineTreeView::kLevelMachine) return nullptr;
  CMachineItem* record = view_.RecordOf(item);
  if (!record) {
    // An item whose record no longer exists is taken out of the tree, and item is cleared so that
    // the caller does not keep a pointer to it.
    view_.RemoveMachineItem(item);
    item = nullptr;
  }
  return record;
}

// A machine gives its group and address, a group gives its number with 0xFFFFFFFF, and everything
// else, no selection included, gives -1 with 0xFFFFFFFF. Empty only when a selected machine has
// lost its record; SelectedRecord has then removed the item.
std::optional<std::pair<int32_t, uint32_t>> CMachineTreeCommands::LevelTarget() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  switch (view_.GetItemLevel(item)) {
    case CMachineTreeView::kLevelMachine: {
      CColumnTreeItem* machine = nullptr;
      const CMachineItem* record = SelectedRecord(machine);
      if (!record) return std::nullopt;
      return std::pair(CPolicyStore::NormalGroup(record->m_nGroup), record->m_dwIp);
    }
    case CMachineTreeView::kLevelGroup:
      return std::pair(view_.GroupOfItem(item), kNoAddress);
    default:
      return std::pair(kAllGroups, kNoAddress);
  }
}

// Commands

void CMachineTreeCommands::OnCommand(int id) {
  // The ranges come before the switch because these ids are a base plus an index:
  // ID_TREE_MOVE_FIRST + 7 moves the machine to group 7.
  if (id >= ids::ID_TREE_MOVE_FIRST && id <= ids::ID_TREE_MOVE_LAST) return MoveMachine(id - ids::ID_TREE_MOVE_FIRST);
  if (id >= ids::ID_TREE_SORT_BY_NAME && id <= ids::ID_TREE_SORT_BY_MARK) return Sort(id - ids::ID_TREE_SORT_BY_NAME);
  if (FindTreeQuery(id)) return LogQuery(id);
  switch (id) {
    case ids::ID_TREE_ADD_GROUP:
      return AddGroup();
    case ids::ID_TREE_ADD_MACHINE:
      return AddMachine();
    case ids::ID_TREE_FIND_MACHINE:
      return FindMachine();
    case ids::ID_TREE_REFRESH:
      return Refresh();
    case ids::ID_TREE_GLOBAL_RULE:
      return GlobalRule();
    case ids::ID_TREE_ROOT_ADVANCED_RULES:
    case ids::ID_TREE_GROUP_ADVANCED_RULES:
      return AdvancedRules();
    case ids::ID_TREE_RESET_BOUND_IPS:
      return ResetBoundIps();
    case ids::ID_TREE_SEND_TO_ALL:
    case ids::ID_TREE_SEND_TO_GROUP:
    case ids::ID_TREE_SEND_TO_MACHINE:
      return SendMessage(id);
    case ids::ID_TREE_DELETE_GROUP_MACHINES:
      return DeleteGroupMachines();
    case ids::ID_TREE_DELETE_GROUP:
      return DeleteGroup();
    case ids::ID_TREE_RENAME_GROUP:
      return RenameGroup();
    case ids::ID_TREE_DELETE_MACHINE:
      return DeleteMachine();
    case ids::ID_TREE_MODIFY_MACHINE:
      return ModifyMachine();
    case ids::ID_TREE_SINGLE_RULE:
      return SingleRule();
    case ids::ID_TREE_GROUP_RULE:
      return GroupRule();
    case ids::ID_TREE_BACKUP_RULE:
      return LevelRuleDialog(hooks_.backupRule);
    case ids::ID_TREE_PAGE_MONITORING:
      return LevelRuleDialog(hooks_.pageMonitoring);
    case ids::ID_TREE_LIBRARIES:
      return Libraries();
    case ids::ID_TREE_CONNECT:
      view_.RequestNewLogin();
      return;
    default:
      return;  // the file-open command among them
  }
}

void CMachineTreeCommands::AddGroup() {
  // The right is checked before the link, so a user without it gets that message and the link gate
  // is not run.
  if (!CheckRule(kAllGroups) || !CheckLink()) return;
  const std::u16string name = LoadStr(ids::IDS_TREE_NEW_GROUP);
  // The group's item comes with the server's reply.
  SendRequest([&](CRequestComposer& c, std::string& out) { return c.ComposeAddGroup(UserId(), name, out); });
}

void CMachineTreeCommands::AddMachine() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  const int level = view_.GetItemLevel(item);
  if (level == CMachineTreeView::kLevelMachine || level == CMachineTreeView::kLevelConnection) return;
  // With the root or nothing selected the group is -1, so adding then needs the right to manage
  // all machines; with a group selected, the right to that group is enough.
  const int32_t group = level == CMachineTreeView::kLevelGroup ? view_.GroupOfItem(item) : kAllGroups;
  if (!hooks_.addMachine || !CheckRule(group)) return;
  hooks_.addMachine(m_context, group);
}

void CMachineTreeCommands::FindMachine() {
  // The hook fills in kind and text and returns false when there is nothing to look for, which
  // ends the command without a message.
  int kind = CMachineTreeEx::kFindIp;
  std::u16string text;
  if (!hooks_.findMachine || !hooks_.findMachine(&view_, kind, text)) return;
  CColumnTreeItem* found = nullptr;
  switch (kind) {
    case CMachineTreeEx::kFindIp:
      // Text that is not an address leaves found null and ends in the same message as an address
      // that no item has. MAC text that cannot be converted is treated alike.
      if (const std::optional<uint32_t> address = ParseIp(ToAnsi(text))) found = view_.FindMachineItemByIp(*address);
      break;
    case CMachineTreeEx::kFindMac: {
      uint8_t mac[6] = {};
      if (StringToMac(mac, text)) found = view_.FindMachineItemByMac(mac);
      break;
    }
    case CMachineTreeEx::kFindMachineName:
      found = view_.FindMachineItemByName(text);
      break;
    case CMachineTreeEx::kFindMarkName:
      found = view_.FindMachineItemByMark(text);
      break;
    default:
      break;
  }
  if (!found) {
    ShowStringBox(&view_, ids::IDS_MACHINE_NOT_FOUND);
    return;
  }
  view_.Tree().setCurrentItem(found);
  view_.Tree().scrollToItem(found);
}

void CMachineTreeCommands::Refresh() {
  if (!CheckLink()) return;
  // Sends nothing itself: it sets the view's two timers, and the refresh follows when they fire.
  view_.SetTimer(CPollTimers::kOnlineTimer, kRefreshOnlineMs);
  view_.SetTimer(CPollTimers::kGroupTimer, kRefreshGroupsMs);
}

void CMachineTreeCommands::Sort(int mode) {
  const int level = view_.GetItemLevel(view_.Tree().currentItem());
  // kLevelNone is let through, so sorting also works with nothing selected. With a machine
  // selected the command does nothing.
  if (level == CMachineTreeView::kLevelRoot || level == CMachineTreeView::kLevelGroup ||
      level == CMachineTreeView::kLevelNone) {
    view_.SortMachines(mode);
  }
}

void CMachineTreeCommands::GlobalRule() {
  if (hooks_.globalRule && CheckRule(kAllGroups)) hooks_.globalRule();
}

// The sheet checks what the user may manage; the command itself checks nothing.
void CMachineTreeCommands::AdvancedRules() {
  if (hooks_.advancedRules) hooks_.advancedRules();
}

void CMachineTreeCommands::ResetBoundIps() {
  if (!CheckRule(kAllGroups) || !CheckLink()) return;
  if (ShowStringBox(&view_, ids::IDS_TREE_RESET_BOUND_IPS, BoxButtons::YesNo) != QMessageBox::Yes) return;
  // The question ran an event loop: the link is checked again.
  if (!CheckLink()) return;
  SendRequest([](CRequestComposer& c, std::string& out) { return c.ComposeSessionCommand(MSG_RESET_BOUND_IPS, out); });
  // The local machines are reset straight after sending, without waiting for a reply.
  m_context.m_store.ResetMachines();
}

void CMachineTreeCommands::SendMessage(int id) {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  const int level = view_.GetItemLevel(item);
  // Sending to all has no such test and works from any selection; the other two need an item of
  // their own level to take the group or address from.
  if (id == ids::ID_TREE_SEND_TO_GROUP && level != CMachineTreeView::kLevelGroup) return;
  if (id == ids::ID_TREE_SEND_TO_MACHINE && level != CMachineTreeView::kLevelMachine) return;
  if (!hooks_.sendMessage) return;
  // Keys are taken before the dialog shows.
  const int32_t group = view_.GroupOfItem(item);
  const CColumnTreeItem* machine = item;
  const uint32_t address = machine ? machine->GetIp() : 0;
  CSendMsgDlg* dialog = hooks_.sendMessage();
  CMachineTreeEx* tree = dialog ? dialog->GetMachineTree() : nullptr;
  // The hook may return no dialog, or one without a tree; there is nothing to tick then.
  if (!tree) return;
  switch (id) {
    case ids::ID_TREE_SEND_TO_ALL:
      tree->CheckAll();
      break;
    case ids::ID_TREE_SEND_TO_GROUP:
      tree->CheckGroup(group);
      break;
    default:
      tree->CheckMachineByIp(address);
      break;
  }
}

void CMachineTreeCommands::DeleteGroupMachines() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  if (view_.GetItemLevel(item) != CMachineTreeView::kLevelGroup) return;
  const int32_t group = view_.GroupOfItem(item);
  // Two conditions: the user must be set up for all groups (m_nOPGid is -1) and must be able to
  // manage this one. A user tied to a single group is refused even for that group.
  if (m_context.m_rights.m_nOPGid != kAllGroups || !view_.CanManageGroup(GroupName(group), group)) {
    ShowStringBox(&view_, ids::IDS_NO_RIGHT);
    return;
  }
  if (!CheckLink()) return;
  if (ShowStringBox(&view_, ids::IDS_TREE_DELETE_GROUP_MACHINES, BoxButtons::YesNo) != QMessageBox::Yes) return;
  // The group is looked up again by number, because the question ran an event loop in which the
  // tree may have changed. The item read at the start must not be used from here on.
  CColumnTreeItem* groupItem = view_.GroupItem(group);
  if (!groupItem || !CheckLink()) return;
  SendRequest(
      [&](CRequestComposer& c, std::string& out) { return c.ComposeDeleteGroupMachines(UserId(), group, out); });
  // The children are collected first because removing them shifts the indexes: of three, taking
  // out number 0 turns number 1 into number 0, and a counting loop would step over it.
  std::vector<CColumnTreeItem*> machines;
  for (int i = 0; i < groupItem->childCount(); ++i) machines.push_back(CColumnTreeCtrl::ItemOf(groupItem->child(i)));
  for (CColumnTreeItem* machine : machines) {
    // A record already marked as deleted is not marked twice, but its item goes either way. The
    // record is fetched before the item it is found through is removed.
    if (CMachineItem* record = view_.RecordOf(machine); record && record->m_nDeleted == 0)
      m_context.m_store.MarkMachineDeleted(*record);
    view_.RemoveMachineItem(machine);
  }
  view_.UpdateRootText();
}

void CMachineTreeCommands::DeleteGroup() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  if (view_.GetItemLevel(item) != CMachineTreeView::kLevelGroup) return;
  const int32_t group = view_.GroupOfItem(item);
  if (m_context.m_rights.m_nOPGid != kAllGroups || !view_.CanManageGroup(GroupName(group), group)) {
    ShowStringBox(&view_, ids::IDS_NO_RIGHT);
    return;
  }
  // Group 0 can't be deleted. This comes after the right check, so a user without the right gets
  // that message instead.
  if (group == 0) {
    ShowStringBox(&view_, ids::IDS_GROUP0_KEPT);
    return;
  }
  // Without a login the command ends silently before the question. The link gate runs after the
  // answer, as the link may have dropped meanwhile.
  if (!m_context.m_link.IsLoggedIn()) return;
  if (ShowStringBox(&view_, ids::IDS_TREE_DELETE_GROUP, BoxButtons::YesNo) != QMessageBox::Yes || !CheckLink()) return;
  // The tree changes when the server's reply arrives.
  SendRequest([&](CRequestComposer& c, std::string& out) { return c.ComposeDeleteGroup(UserId(), group, out); });
}

void CMachineTreeCommands::RenameGroup() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  if (view_.GetItemLevel(item) != CMachineTreeView::kLevelGroup) return;
  if (CheckRule(view_.GroupOfItem(item))) view_.BeginRenameGroup();
}

void CMachineTreeCommands::DeleteMachine() {
  // The view checks the record, the right and the link, and asks first.
  CColumnTreeItem* item = CColumnTreeCtrl::ItemOf(view_.Tree().currentItem());
  if (item && view_.GetItemLevel(item) == CMachineTreeView::kLevelMachine) view_.DeleteMachine(item);
}

void CMachineTreeCommands::ModifyMachine() {
  CColumnTreeItem* item = nullptr;
  const CMachineItem* record = SelectedRecord(item);
  // The right is checked for the group the machine is in now, with its number passed through
  // NormalGroup as in the other machine commands.
  if (!record || !hooks_.modifyMachine || !CheckRule(CPolicyStore::NormalGroup(record->m_nGroup))) return;
  // The dialog may change or replace the record, so the record pointer is not used after this
  // call; only the returned address is.
  const std::optional<uint32_t> address = hooks_.modifyMachine(m_context, &view_, record->m_dwIp);
  if (!address) return;
  // After an address change the dialog holds the record under the new address; the item finds it by its MAC.
  if (const CMachineItem* now = m_context.m_store.FindMachineByIp(*address)) {
    view_.UpdateMachineItem(*now, true, false);
  }
}

void CMachineTreeCommands::SingleRule() {
  CColumnTreeItem* item = nullptr;
  const CMachineItem* record = SelectedRecord(item);
  if (!record || !hooks_.singleRule) return;
  // Group and address are passed to the hook as plain values, so it does not depend on the record
  // staying in the store.
  const int32_t group = CPolicyStore::NormalGroup(record->m_nGroup);
  const uint32_t address = record->m_dwIp;
  if (CheckRule(group)) hooks_.singleRule(group, address);
}

void CMachineTreeCommands::GroupRule() {
  const CColumnTreeItem* item = view_.Tree().currentItem();
  const int level = view_.GetItemLevel(item);
  // From a machine this opens the rule of the group that the machine is in.
  if (level != CMachineTreeView::kLevelGroup && level != CMachineTreeView::kLevelMachine) return;
  const int32_t group = view_.GroupOfItem(item);
  if (hooks_.groupRule && CheckRule(group)) hooks_.groupRule(group);
}

void CMachineTreeCommands::LevelRuleDialog(const std::function<void(int32_t group, uint32_t address)>& hook) {
  // Tested before LevelTarget, which can remove a stale item from the tree; without a hook the
  // command should leave the tree alone.
  if (!hook) return;
  const std::optional<std::pair<int32_t, uint32_t>> target = LevelTarget();
  if (target && CheckRule(target->first)) hook(target->first, target->second);
}

void CMachineTreeCommands::Libraries() {
  if (hooks_.libraries && CheckRule(kAllGroups)) hooks_.libraries();
}

void CMachineTreeCommands::LogQuery(int id) {
  const TreeQuery* query = FindTreeQuery(id);
  if (!query || !hooks_.logQuery) return;
  const CColumnTreeItem* item = view_.Tree().currentItem();
  const int level = view_.GetItemLevel(item);
  switch (query->level) {
    case QueryLevel::kRoot:
      // The root queries cover the whole tree whatever is selected, so the current item's level is
      // not tested.
      if (CheckLog(kAllGroups)) hooks_.logQuery(query->frameCommand, kAllGroups, kNoAddress);
      return;
    case QueryLevel::kGroup: {
      // The command's level must match the selection; otherwise GroupOfItem would be asked about
      // an item that is not a group.
      if (level != CMachineTreeView::kLevelGroup) return;
      const int32_t group = view_.GroupOfItem(item);
      if (CheckLog(group)) hooks_.logQuery(query->frameCommand, group, kNoAddress);
      return;
    }
    case QueryLevel::kMachine: {
      CColumnTreeItem* machine = nullptr;
      const CMachineItem* record = SelectedRecord(machine);
      if (!record) return;
      const int32_t group = CPolicyStore::NormalGroup(record->m_nGroup);
      const uint32_t address = record->m_dwIp;
      // A machine's own four queries ask for the rule right, as they always have.
      if (CheckRule(group)) hooks_.logQuery(query->frameCommand, group, address);
      return;
    }
    case QueryLevel::kAny: {
      const std::optional<std::pair<int32_t, uint32_t>> target = LevelTarget();
      // Here the query right is enough even when the target is a machine, unlike the four machine
      // queries above.
      if (target && CheckLog(target->first)) hooks_.logQuery(query->frameCommand, target->first, target->second);
      return;
    }
  }
}

void CMachineTreeCommands::MoveMachine(int32_t group) {
  // The range of move ids and the number of groups are set in different places, so the index is
  // checked before it is used as a group number.
  if (group < 0 || group >= CPolicyStore::kGroupCount) return;
  CColumnTreeItem* item = nullptr;
  const CMachineItem* record = SelectedRecord(item);
  // The view checks both rights and the link, sends request 134 and moves the item.
  if (record) view_.MoveMachine(item, CPolicyStore::NormalGroup(record->m_nGroup), group);
}
