// The machine tree view, continued: what the reply dispatcher calls (the records and groups the server reports,
// the login, the poll timers), applied to the tree, the store and the live windows.
#include "console/machines/MachineTreeView.h"

#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/ModelText.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/MachineTreeImages.h"
#include "console/controls/MessageBox.h"
#include "console/controls/TitleTip.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeViewKit.h"
#include "console/machines/core/MachineTreeText.h"
#include "console/session/LiveViews.h"
#include "link/EventLink.h"
#include "link/PollTimers.h"
#include "link/ServerLink.h"
#include "res/ids/SharedIds.h"

using machine_tree_view::Children;
using machine_tree_view::Q;

// What the dispatcher calls

void CMachineTreeView::ClearViews() {
  // The drag state goes before the items do. The highlight index points into the tree, and a drag
  // left running would let the next button release end in a drop on the rebuilt tree.
  m_tip->Hide();
  m_dragPress.reset();
  m_dragging.reset();
  m_dropHighlight = QPersistentModelIndex();
  m_tree->viewport()->unsetCursor();
  m_tree->DeleteAllItems();
  if (m_live) m_live->ClearViews();
}

// The store applies the record first, and the kind of its outcome decides what happens to the
// tree. Added and updated machines are shown from the store's own record, while a removed one is
// found by the address in the received record.
void CMachineTreeView::OnMachineRecord(const CMachineItem& record, uint32_t carried) {
  CMachineManager* store = GetMachineManager();
  if (!store) return;
  const MachineRecordOutcome outcome = store->ApplyMachineRecord(record, carried);
  CMachineItem* held = outcome.m_record;
  switch (outcome.m_kind) {
    case MachineRecordOutcome::kAdded:
    case MachineRecordOutcome::kRevived:
      InsertMachineItem(*held, held->m_nGroup);
      UpdateRootText();
      break;
    case MachineRecordOutcome::kRemoved:
      RemoveMachineItem(FindMachineItemByIp(record.m_dwIp));
      break;
    case MachineRecordOutcome::kUpdated:
      // The held record already carries its new group, so only the item has to follow.
      // PlaceMachineItem replaces the item with a copy, which is why UpdateMachineItem below looks
      // it up for itself instead of being handed a pointer.
      if (outcome.m_groupChanged) PlaceMachineItem(FindMachineItemByIp(held->m_dwIp), *held, held->m_nGroup);
      if (outcome.m_change.identity || outcome.m_change.online) {
        UpdateMachineItem(*held, outcome.m_change.identity, outcome.m_change.online);
        UpdateRootText();
      }
      break;
    case MachineRecordOutcome::kStillRemoved:
    case MachineRecordOutcome::kIgnored:
      return;
  }
  // One record at a time after the load: a longer label widens the column.
  if (outcome.m_kind != MachineRecordOutcome::kUpdated || outcome.m_change.identity) FitColumnToLabels();
}

void CMachineTreeView::InsertMachineItem(const CMachineItem& machine, int32_t group) {
  if (CColumnTreeItem* shown = FindMachineItemByIp(machine.m_dwIp)) {
    // One item per machine: the item shows the record anew and goes to its group.
    ShowRecord(shown, machine);
    if (m_live) m_live->UpdateMachine(machine);
    PlaceMachineItem(shown, machine, group);
    return;
  }
  // A null result means that the tree has neither the wanted group nor group 0, for example before
  // it has been built. The live windows are then not told of the machine either.
  if (!AddMachineItem(machine, group)) return;
  if (m_live) m_live->AddMachine(machine, group);
}

void CMachineTreeView::ExpandDefaultGroup() {
  CColumnTreeItem* group = GroupItem(0);
  if (!group) return;
  group->setExpanded(true);
  // A group that is already open emits no expanded signal, so the column is fitted here as well.
  FitColumnToLabels();
  if (m_live) m_live->ExpandDefaultGroup();
}

void CMachineTreeView::FitColumnToLabels() { m_tree->resizeColumnToContents(0); }

void CMachineTreeView::RebuildTree() {
  const CMachineManager* store = m_doc.GetMachineManager();
  if (!store) return;
  CColumnTreeModel::RebuildStyle style;
  style.root = kImageRoot;
  style.group = kImageGroup;
  style.online = kImageOnline;
  style.offline = kImageOffline;
  style.editableGroups = true;
  m_tree->RebuildFromStore(*store, ids::IDS_ALL_MACHINES, style);
  UpdateRootText();
  // The constructor switches label editing off. The first rebuild switches it on, and the flag
  // keeps later rebuilds from setting the triggers again.
  if (!m_editLabels) {
    m_editLabels = true;
    m_tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  }
  FitColumnToLabels();
  if (m_live) m_live->ClearAlarms();
  if (m_onRebuilt) m_onRebuilt();
}

void CMachineTreeView::OnLoggedIn() {
  ClearViews();
  RebuildTree();
  CMachineManager* store = GetMachineManager();
  if (m_live && store) m_live->RebuildViews(*store);
  CEventLink* events = m_doc.GetEventLink();
  if (events) {
    // The event link gets its user id and its sinks here but connects only at the end, so the
    // first events meet a rebuilt tree and receivers already in place.
    events->SetUserId(UserId());
    if (m_live) m_live->ConnectSinks(*events);
  }
  if (m_onLoggedIn) m_onLoggedIn();
  if (events) events->ConnectToServer();
}

void CMachineTreeView::GroupListToSettings() {
  const CMachineManager* store = m_doc.GetMachineManager();
  if (!store || !m_serverSettings) return;
  std::vector<std::string> lines;
  // The list is read from the store as it stands, so callers change the group's name or use flag
  // first and call this afterwards.
  store->ListGroups(lines);
  m_serverSettings->SetGroupList(lines);
}

void CMachineTreeView::OnGroupAdded(std::string_view name, std::string_view idText) {
  CMachineManager* store = GetMachineManager();
  if (!store) return;
  const int32_t group = CPolicyStore::NormalGroup(FieldInt32(idText));
  CRule* rule = store->GetGroupRule(group);
  if (!rule) return;
  if (rule->m_nUsed != 1) {
    // A group coming into use is a new group on the server, without the rules of one deleted at its index.
    rule->Clear();
    rule->m_nBackupMask = 0;
  }
  rule->m_nUsed = 1;
  store->SetGroupName(group, name);
  // The label is read back from the rule and not taken from the received name, so the tree and the
  // live windows show what the store holds.
  const std::u16string label = FromAnsi(rule->GetName());
  if (CColumnTreeItem* shown = GroupItem(group)) {
    // A group the tree shows already keeps its one item.
    shown->SetText(0, Q(label));
    GroupListToSettings();
    if (m_live) m_live->RenameGroup(group, label);
    return;
  }
  if (CColumnTreeItem* root = RootItem()) {
    CColumnTreeItem* item = m_tree->InsertGroupItem(Q(label), root, group, kImageGroup);
    // Groups made by a rebuild are editable through style.editableGroups. A group added later
    // needs the flag set by hand, or its label could not be edited in place.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  GroupListToSettings();
  if (m_live) m_live->AddGroup(group, label);
}

void CMachineTreeView::OnGroupDeleted(int32_t group) {
  if (group == 0) return;
  CColumnTreeItem* item = GroupItem(group);
  // Group 0 takes over the machines of a deleted group, so it cannot be deleted itself, nor can an
  // index that NormalGroup maps to 0.
  if (!item || CPolicyStore::NormalGroup(group) == 0) return;
  // The rule stays in the store and is merely marked unused. OnGroupAdded clears it when the index
  // comes into use again.
  if (CRule* rule = GroupRuleOf(group)) rule->m_nUsed = 0;
  for (CColumnTreeItem* child : Children(item)) {
    CColumnTreeItem* machine = (child);
    CMachineItem* record = RecordOf(child);
    // Machines outlive their group by moving to group 0, which also changes the group and group
    // rule in their records. An item without a record, or one that cannot be moved, is removed, so
    // no machine is left under the group when it is deleted. The loop empties the group as it runs
    // and therefore needs a list of children that does not change with it.
    if (!record || !MoveMachineItem(machine, *record, 0)) RemoveMachineItem(machine);
  }
  m_tree->DeleteItem(item);
  if (m_live) m_live->RemoveGroup(group);
  GroupListToSettings();
  if (m_onGroupDeleted) m_onGroupDeleted(group);
}

void CMachineTreeView::UpdateRootText() {
  CColumnTreeItem* root = RootItem();
  const CMachineManager* store = m_doc.GetMachineManager();
  if (!root || !store) return;
  const CRule* global = store->GetGlobalRule();
  const uint64_t traffic = global ? static_cast<uint64_t>(global->m_stats.m_nTraffic) : 0;
  // The count comes from the tree's items and not from the store, so this has to run after an item
  // has been inserted or removed. Without a global rule the traffic is shown as 0.
  root->SetText(0, Q(MachineRootText(CountMachineItems(), traffic)));
}

void CMachineTreeView::RefreshGroups() {
  const CMachineManager* store = m_doc.GetMachineManager();
  if (m_live && store) m_live->RefreshStatisticsGroups(*store);
}

void CMachineTreeView::RefreshMachines() {
  const CMachineManager* store = m_doc.GetMachineManager();
  if (m_live && store) m_live->RefreshStatisticsMachines(*store);
}

void CMachineTreeView::SetTimer(uint32_t id, int milliseconds) {
  // Starting a QTimer that already runs restarts it with the new period. Ids other than these two
  // do nothing.
  if (id == CPollTimers::kOnlineTimer) m_onlineTimer.start(milliseconds);
  if (id == CPollTimers::kGroupTimer) m_groupTimer.start(milliseconds);
}

int CMachineTreeView::TimerPeriod(uint32_t id) const {
  const QTimer* timer = id == CPollTimers::kOnlineTimer  ? &m_onlineTimer
                        : id == CPollTimers::kGroupTimer ? &m_groupTimer
                                                         : nullptr;
  // The result is -1 both for an unknown id and for a timer that is not running.
  return timer && timer->isActive() ? timer->interval() : -1;
}

void CMachineTreeView::OnTimer(uint32_t id) {
  CServerLink* link = GetServerLink();
  if (!link) return;
  // The poll logic gets the number of machines shown and the login state, and answers with an
  // optional new period and a request. Without a period the timer goes on as it was, and an empty
  // request sends nothing.
  CPollTimers::Tick tick = CPollTimers::OnTimer(id, static_cast<size_t>(CountMachineItems()), link->IsLoggedIn(),
                                                UserId(), link->Composer());
  if (tick.period) SetTimer(id, *tick.period);
  if (!tick.request.empty()) link->SendString(std::move(tick.request));
}

void CMachineTreeView::Invalidate() { m_tree->viewport()->update(); }

void CMachineTreeView::PostConnectCommand() { RequestNewLogin(); }

void CMachineTreeView::ShowMessage(std::u16string_view text) {
  ShowMessageBox(this, QString::fromStdU16String(std::u16string(text)));
}
