/*
 * Keeps a tree of groups and machines in step with the store, and carries out what the user does
 * to it: renaming, moving, deleting, sorting, exporting and logging in anew. Items hold keys such
 * as a machine's address or a group's index, and the record behind an item is looked up in the
 * store when it is needed. Renames, moves and deletions pass a right check and the link check,
 * then send a request and change the console's own copies. Message boxes run event loops, so items
 * and records found before one are looked up again after it.
 */
#include "console/machines/MachineTreeView.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "common/MachineManager.h"
#include "common/ModelText.h"
#include "common/SettingsMgr.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/InterfaceFileDialog.h"
#include "console/controls/MachineTreeImages.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/controls/TitleTip.h"
#include "console/controls/core/NameFilter.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeViewKit.h"
#include "console/machines/core/MachineCompare.h"
#include "console/machines/core/MachineTreeText.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LinkGateBox.h"
#include "console/session/LiveViews.h"
#include "link/PollTimers.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineTreeIds.h"
#include "res/ids/SharedIds.h"

namespace {

using machine_tree_view::Children;
using machine_tree_view::Q;

// The value 1 alone counts as online; any other value shows the offline image.
int OnlineImage(const CMachineItem& record) { return record.m_nOnline == 1 ? kImageOnline : kImageOffline; }

std::u16string MacText(const uint8_t mac[6]) {
  std::u16string text;
  MacToString(mac, text);
  return text;
}

}  // namespace

// Ends a group's label edit through the view: the label changes only once the view has taken the name.
class CGroupLabelDelegate : public QStyledItemDelegate {
 public:
  // The view is the delegate's QObject parent and destroys it, so m_view is kept as a plain
  // pointer.
  explicit CGroupLabelDelegate(CMachineTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const auto* edit = qobject_cast<QLineEdit*>(editor);
    const CColumnTreeItem* item = m_view->m_tree->itemFromIndex(index);
    // Nothing is written to the model here, so a name that the view refuses leaves the old label
    // standing.
    if (!edit || m_view->GetItemLevel(item) != CMachineTreeView::kLevelGroup) return;
    // Boxes may follow, so the name is applied after the editor has closed, by the group's index.
    QMetaObject::invokeMethod(
        m_view,
        [view = QPointer<CMachineTreeView>(m_view), group = m_view->GroupOfItem(item), text = edit->text()] {
          if (view) view->OnEndLabelEdit(group, text);
        },
        Qt::QueuedConnection);
  }

 private:
  CMachineTreeView* m_view;
};

CMachineTreeView::CMachineTreeView(CMachineDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_tree(new CColumnTreeCtrl(this)) {
  SetControlId(m_tree, ids::IDC_MACHINE_TREE);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);

  m_tree->InsertColumn(0, ids::IDS_ALL_MACHINES, CColumnTreeCtrl::kAlignLeft, -1);
  m_tree->setHeaderHidden(true);
  // The column is fitted to the labels once a load has ended and when a group opens: fitting it to every
  // change would measure the rows again for each machine a large site loads.
  connect(m_tree, &QTreeView::expanded, this, &CMachineTreeView::FitColumnToLabels);
  m_tree->SetImageList(MachineTreeImages());
  // Labels cannot be edited until the first RebuildTree has filled the tree and set the edit
  // triggers.
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->setItemDelegate(new CGroupLabelDelegate(this));
  // Qt delivers an item view's mouse and tooltip events to its viewport, so the filter has to sit
  // there and not on the tree itself.
  m_tree->viewport()->installEventFilter(this);
  m_tip = new CTitleTip(m_tree->viewport());

  // This only ties the timers to their poll ids. They start running when SetTimer gives them a
  // period.
  m_onlineTimer.callOnTimeout(this, [this] { OnTimer(CPollTimers::kOnlineTimer); });
  m_groupTimer.callOnTimeout(this, [this] { OnTimer(CPollTimers::kGroupTimer); });
}

CMachineTreeView::~CMachineTreeView() {
  m_onlineTimer.stop();
  m_groupTimer.stop();
}

bool CMachineTreeView::Start(const AdminObjects& admin, CConsoleSettings& settings) {
  // The view keeps pointers to both settings objects, so they must outlive it. The server link is
  // asked for further down, once Initialize has succeeded.
  m_serverSettings = &admin.settings;
  m_settings = &settings;
  if (!m_doc.Initialize(*this, admin, settings)) return false;
  // Queued: the new login closes the socket whose notification reported the failure.
  connect(m_doc.GetServerLink(), &CServerLink::connectGivenUp, this, &CMachineTreeView::OnConnectFailed,
          Qt::QueuedConnection);
  return true;
}

void CMachineTreeView::SetLiveWindows(ILiveViews* windows) {
  // Null is allowed and detaches the windows, since each use of m_live tests it first. The tree
  // then keeps the machine rows it was given before.
  m_live = windows;
  // One machine table for the machine tree and the windows' trees: labels are formatted once.
  if (windows) m_tree->SetMachineRows(windows->Machines());
}
void CMachineTreeView::SetLoginDialog(LoginDialog dialog) { m_loginDialog = std::move(dialog); }
void CMachineTreeView::SetSavePathPicker(SavePathPicker picker) { m_savePicker = std::move(picker); }
void CMachineTreeView::SetRebuiltHandler(std::function<void()> handler) { m_onRebuilt = std::move(handler); }
void CMachineTreeView::SetGroupDeletedHandler(std::function<void(int32_t)> handler) {
  m_onGroupDeleted = std::move(handler);
}
void CMachineTreeView::SetLoggedInHandler(std::function<void()> handler) { m_onLoggedIn = std::move(handler); }

CMachineManager* CMachineTreeView::GetMachineManager() { return m_doc.GetMachineManager(); }
CServerLink* CMachineTreeView::GetServerLink() const { return m_doc.GetServerLink(); }

CRule* CMachineTreeView::GroupRuleOf(int32_t group) const {
  const CMachineManager* store = m_doc.GetMachineManager();
  // The index passes through NormalGroup before it reaches the store. Without a store the result
  // is null, which GroupName turns into an empty name.
  return store ? store->GetGroupRule(CPolicyStore::NormalGroup(group)) : nullptr;
}

std::u16string CMachineTreeView::GroupName(int32_t group) const {
  const CRule* rule = GroupRuleOf(group);
  return rule ? FromAnsi(rule->GetName()) : std::u16string();
}

uint32_t CMachineTreeView::UserId() const {
  const CMachineManager* store = m_doc.GetMachineManager();
  const CPurViewManager* rights = store ? store->GetPurView() : nullptr;
  // Without a store or its rights the id is 0xFFFFFFFF, which is -1 as an unsigned value.
  return rights ? static_cast<uint32_t>(rights->m_nUserId) : 0xFFFFFFFFu;
}

bool CMachineTreeView::LinkReady() const {
  const CServerLink* link = GetServerLink();
  // This test is silent and counts a missing link as not logged in. Changes by the user go through
  // CheckLinkForChange instead, which hands the link to the link gate with this view as the
  // parent.
  return link && link->IsLoggedIn();
}

bool CMachineTreeView::CheckLinkForChange() { return PassLinkGate(this, GetServerLink()); }

bool CMachineTreeView::CheckRight(int32_t group) {
  if (CanManageGroup(GroupName(group), group)) return true;
  ShowStringBox(this, ids::IDS_NO_RIGHT);
  return false;
}

bool CMachineTreeView::Send(const std::function<size_t(CRequestComposer&, std::string&)>& build) {
  CServerLink* link = GetServerLink();
  if (!link) return false;
  std::string packet;
  // A size of 0 from the builder means that no packet was composed, and nothing is sent. A true
  // result says that the packet was handed to the link, not that the server accepted the change.
  if (build(link->Composer(), packet) == 0) return false;
  link->SendString(std::move(packet));
  return true;
}

bool CMachineTreeView::CanManageGroup(std::u16string_view groupName, int32_t group) const {
  const CMachineManager* store = m_doc.GetMachineManager();
  return store && store->CanManageGroup(groupName, group);
}

bool CMachineTreeView::CanQueryGroup(std::u16string_view groupName, int32_t group) const {
  const CMachineManager* store = m_doc.GetMachineManager();
  return store && store->CanQueryGroup(groupName, group);
}

// Items

CColumnTreeItem* CMachineTreeView::RootItem() const { return m_tree->GetRootItem(); }
CColumnTreeItem* CMachineTreeView::GroupItem(int32_t group) const { return m_tree->FindGroupItem(group); }

CColumnTreeItem* CMachineTreeView::FindMachineItemByIp(uint32_t addressNetworkOrder) const {
  return m_tree->FindMachineByIp(addressNetworkOrder);
}

CColumnTreeItem* CMachineTreeView::FindMachineItemByMac(const uint8_t mac[6]) const {
  return m_tree->FindMachineByMac(mac);
}

CColumnTreeItem* CMachineTreeView::FindMachineItemByName(std::u16string_view name) const {
  // The name is converted to ANSI once and compared with each record without regard to case. If
  // several machines share the name, the first in tree order is returned.
  const std::string wanted = ToAnsi(name);
  const CColumnTreeItem* root = RootItem();
  for (const CColumnTreeItem* group : Children(root)) {
    for (CColumnTreeItem* machine : Children(group)) {
      const CMachineItem* record = RecordOf(machine);
      if (record && EqualsNoCase(record->GetMachineName(), wanted)) return (machine);
    }
  }
  return nullptr;
}

CColumnTreeItem* CMachineTreeView::FindMachineItemByMark(std::u16string_view mark) const {
  const std::string wanted = ToAnsi(mark);
  for (const CColumnTreeItem* group : Children(RootItem())) {
    for (CColumnTreeItem* machine : Children(group)) {
      const CMachineItem* record = RecordOf(machine);
      if (record && EqualsNoCase(record->GetMarkName(), wanted)) return (machine);
    }
  }
  return nullptr;
}

int CMachineTreeView::GetItemLevel(const CColumnTreeItem* item) const {
  // Counts the steps up to the root: the root itself gives 0, a group 1, a machine 2 and a
  // connection 3. Null and anything deeper than a connection give kLevelNone.
  int level = 0;
  for (; item; item = item->parent(), ++level) {
    if (!item->parent()) return level <= kLevelConnection ? level : kLevelNone;
  }
  return kLevelNone;
}

int CMachineTreeView::CountMachineItems() const {
  int count = 0;
  // Only the direct children of the groups are counted, so connection items under a machine do not
  // add to the number.
  for (const CColumnTreeItem* group : Children(RootItem())) count += group->childCount();
  return count;
}

int32_t CMachineTreeView::GroupOfItem(const CColumnTreeItem* item) const {
  switch (GetItemLevel(item)) {
    case kLevelGroup:
      return m_tree->GetItemUserData(item);
    case kLevelMachine:
      // A machine's group is read from the item it hangs under and not from its record, so the
      // answer follows the tree. The root, a connection and null give -1.
      return GroupOfItem(item->parent());
    default:
      return -1;
  }
}

CMachineItem* CMachineTreeView::RecordOf(const CColumnTreeItem* item) const {
  const CMachineManager* store = m_doc.GetMachineManager();
  const CColumnTreeItem* machine = item;
  if (!store || !machine || GetItemLevel(item) != kLevelMachine) return nullptr;
  // The record belongs to the store. Null for a machine item means that the store no longer knows
  // its address, and several callers then remove the item.
  return store->FindMachineByIp(machine->GetIp());
}

CColumnTreeItem* CMachineTreeView::AddMachineItem(const CMachineItem& machine, int32_t group) {
  CColumnTreeItem* parent = GroupItem(group);
  // A group the tree does not show falls back to group 0, so the machine still appears. Null is
  // returned only when group 0 is missing too.
  if (!parent) parent = GroupItem(0);
  if (!parent) return nullptr;
  return m_tree->InsertMachineItem(machine, parent, OnlineImage(machine));
}

void CMachineTreeView::ShowRecord(CColumnTreeItem* item, const CMachineItem& record) {
  m_tree->UpdateMachine(item, record);
  m_tree->SetItemImage(item, OnlineImage(record));
}

void CMachineTreeView::RemoveMachineItem(CColumnTreeItem* item) {
  // Null is accepted, so callers can pass the result of a lookup straight in.
  if (!item) return;
  if (m_live) {
    // The log views find the machine by its keys.
    CMachineItem keys(m_doc.GetMachineManager());
    // The keys are read from the item and not from the record, because the record may be gone
    // already. This has to happen before DeleteItem destroys the item.
    keys.m_dwIp = item->GetIp();
    KeyToMac(item->GetMacKey(), keys.m_mac);
    m_live->RemoveMachine(keys);
  }
  m_tree->DeleteItem(item);
}

bool CMachineTreeView::MoveMachineItem(CColumnTreeItem* item, CMachineItem& record, int32_t group) {
  if (!item) return false;
  if (!GroupItem(group)) group = 0;
  const CColumnTreeItem* target = GroupItem(group);
  // An item already in its group returns here, before its record is touched.
  if (!target || item->parent() == target) return false;
  record.m_nGroup = group;
  // The group index and the pointer to the group's rule change together, or the machine would
  // stand in one group and follow the rule of another. PlaceMachineItem does not touch the record,
  // so it suits records that the store has already updated.
  record.m_pGroupRule = GroupRuleOf(group);
  return PlaceMachineItem(item, record, group);
}

bool CMachineTreeView::PlaceMachineItem(CColumnTreeItem* item, const CMachineItem& record, int32_t group) {
  CColumnTreeItem* target = GroupItem(group);
  if (!target) target = GroupItem(0);
  if (!item || !target || item->parent() == target) return false;
  if (m_live) m_live->MoveMachine(record, group);

  // The copy goes where the platform's sorted insertion puts it: before the first label that sorts after it.
  const QString label = item->Text(0);
  // Labels that compare equal are passed over, so the copy lands behind them. With "a" and "c" in
  // the group, "B" passes "a", stops at "c" and gets position 1, while "C" passes both and gets
  // position 2.
  int position = 0;
  while (position < target->childCount() && target->child(position)->text(0).compare(label, Qt::CaseInsensitive) <= 0) {
    ++position;
  }
  uint8_t mac[6];
  KeyToMac(item->GetMacKey(), mac);
  // This is read before the deletion, which would make another item current. After a successful
  // move the caller's item pointer is dead, because the copy has taken its place.
  const bool wasCurrent = m_tree->currentItem() == item;
  CColumnTreeItem* copy = m_tree->InsertMachineItem(label, target, item->GetIp(), mac, item->GetImage(), position);
  m_tree->DeleteItem(item);
  if (wasCurrent) m_tree->setCurrentItem(copy);
  return true;
}

void CMachineTreeView::MoveIpRangeToGroup(uint32_t first, uint32_t last, int32_t group) {
  const CColumnTreeItem* target = GroupItem(group);
  // An unknown group ends the call here, so the fallback to group 0 in MoveMachineItem is not
  // reached. No request is sent; only the console's copy changes.
  if (!target) return;
  for (const CColumnTreeItem* other : Children(RootItem())) {
    if (other == target) continue;
    for (CColumnTreeItem* machine : Children(other)) {
      CMachineItem* record = RecordOf(machine);
      if (!record) continue;
      // The bounds are inclusive and in host order, while the record holds network order. On a
      // little-endian machine the host value 0x0A000102 would read unconverted as 0x0201000A, and
      // the range test would weigh the bytes backwards.
      const uint32_t host = ntohl(record->m_dwIp);
      if (host >= first && host <= last) MoveMachineItem((machine), *record, group);
    }
  }
}

void CMachineTreeView::UpdateMachineItem(const CMachineItem& record, bool identityChanged, bool onlineChanged) {
  if (!identityChanged && !onlineChanged) return;
  CColumnTreeItem* item = FindMachineItemByIp(record.m_dwIp);
  // A machine whose address has changed is not found under the new one, so its MAC serves as the
  // second key. SetMachineKeys then stores both current keys on the item, and the next lookup by
  // address succeeds.
  if (!item) item = FindMachineItemByMac(record.m_mac);
  if (!item) return;
  m_tree->SetMachineKeys(item, record.m_dwIp, record.m_mac);
  if (identityChanged) {
    m_tree->UpdateMachine(item, record);
    if (m_live) m_live->UpdateMachine(record);
  }
  if (onlineChanged) m_tree->SetItemImage(item, OnlineImage(record));
}

// The user's changes

bool CMachineTreeView::RenameGroup(int32_t group, const QString& text) {
  CColumnTreeItem* item = GroupItem(group);
  CMachineManager* store = GetMachineManager();
  // The item only proves that the tree has the group. It is not used further down, because a box
  // may let the tree change.
  if (!item || !store) return false;
  if (text.isEmpty()) {
    ShowStringBox(this, ids::IDS_BAD_NAME);
    return false;
  }
  if (!CanManageGroup(LoadStr(ids::IDS_ALL_MACHINES), group)) return false;
  if (!CheckLinkForChange()) return false;
  // The store, the server and the label get the same name, cut at a character boundary.
  const std::string name(AnsiPrefix(ToAnsi(text.toStdU16String()), CRule::kNameBytes));
  store->SetGroupName(group, name);
  const std::u16string shown = FromAnsi(name);
  Send([&](CRequestComposer& c, std::string& out) { return c.ComposeRenameGroup(UserId(), group, shown, out); });
  if (m_live) m_live->RenameGroup(group, shown);
  // The box above may have run an event loop: the item is looked up again.
  if (CColumnTreeItem* again = GroupItem(group)) again->SetText(0, Q(shown));
  return true;
}

void CMachineTreeView::OnEndLabelEdit(int32_t group, const QString& text) { RenameGroup(group, text); }

void CMachineTreeView::BeginRenameGroup() {
  CColumnTreeItem* item = m_tree->currentItem();
  // This merely opens the editor. The name comes back through CGroupLabelDelegate and
  // OnEndLabelEdit, so a rename from the menu passes the same checks as one typed directly in the
  // tree.
  if (GetItemLevel(item) == kLevelGroup) m_tree->editItem(item, 0);
}

bool CMachineTreeView::MoveMachine(CColumnTreeItem* item, int32_t from, int32_t to) {
  if (GetItemLevel(item) != kLevelMachine) return false;
  if (!RecordOf(item)) {
    RemoveMachineItem(item);
    return false;
  }
  // The address is copied while the item is known to exist, and serves to find it again after the
  // boxes.
  const uint32_t ip = item->GetIp();
  // The user needs the right on both groups, because the machine leaves one and enters the other.
  // The first check that fails ends the move before anything is sent or changed.
  if (!CheckRight(from) || !CheckRight(to) || !CheckLinkForChange()) return false;
  // Boxes run event loops: the item and its record are looked up again.
  item = FindMachineItemByIp(ip);
  CMachineItem* record = item ? RecordOf(item) : nullptr;
  if (!record) return false;
  const std::u16string mac = MacText(record->m_mac);
  Send([&](CRequestComposer& c, std::string& out) {
    return c.ComposeMoveMachine(UserId(), IpToWide(ip), mac, from, to, out);
  });
  MoveMachineItem(item, *record, to);
  return true;
}

bool CMachineTreeView::DropMachine(CColumnTreeItem* dragged, CColumnTreeItem* target) {
  CColumnTreeItem* group = nullptr;
  // A drop on a group means that group, and a drop on a machine means the group it is in. Null
  // items, the dragged item itself, a machine of the same group, the root and a connection are
  // refused with a beep.
  if (dragged && target && target != dragged && target->parent() != dragged->parent() &&
      GetItemLevel(dragged) == kLevelMachine) {
    if (GetItemLevel(target) == kLevelGroup) group = target;
    if (GetItemLevel(target) == kLevelMachine) group = (target->parent());
  }
  if (!group) {
    QApplication::beep();
    return false;
  }
  return MoveMachine(dragged, GroupOfItem(dragged), GroupOfItem(group));
}

bool CMachineTreeView::DeleteMachine(CColumnTreeItem* item) {
  if (GetItemLevel(item) != kLevelMachine) return false;
  const CMachineItem* record = RecordOf(item);
  if (!record) {
    RemoveMachineItem(item);
    return false;
  }
  // The address is kept by value, since neither the item nor the record may be used once the
  // question has been open.
  const uint32_t ip = record->m_dwIp;
  if (!CheckRight(CPolicyStore::NormalGroup(record->m_nGroup)) || !CheckLinkForChange()) return false;
  if (ShowStringBox(this, ids::IDS_DELETE_MACHINE, BoxButtons::YesNo) != QMessageBox::Yes) return false;
  // The question ran an event loop: everything is looked up again.
  CMachineManager* store = GetMachineManager();
  item = FindMachineItemByIp(ip);
  CMachineItem* held = store ? store->FindMachineByIp(ip) : nullptr;
  // The link is checked a second time because it can drop while the question is open. The first
  // check saves the user from answering a question that could not be acted on.
  if (!item || !held || !CheckLinkForChange()) return false;
  const std::u16string mac = MacText(held->m_mac);
  Send([&](CRequestComposer& c, std::string& out) { return c.ComposeDeleteMachine(UserId(), ip, mac, out); });
  store->MarkMachineDeleted(*held);
  RemoveMachineItem(item);
  UpdateRootText();
  return true;
}

void CMachineTreeView::SortMachines(int32_t mode) {
  m_sortMode = mode;
  const CMachineCompare compare(mode);
  auto sortGroup = [&](CColumnTreeItem* group) {
    std::vector<std::pair<CColumnTreeItem*, const CMachineItem*>> machines;
    // Each record is looked up once and kept beside its item, so the comparisons do not search the
    // store again. The stable sort leaves machines that compare equal in the order they had.
    for (CColumnTreeItem* child : Children(group)) machines.emplace_back(child, RecordOf(child));
    std::stable_sort(machines.begin(), machines.end(),
                     [&](const auto& a, const auto& b) { return compare(a.second, b.second) < 0; });
    std::vector<CColumnTreeItem*> order;
    order.reserve(machines.size());
    for (const auto& entry : machines) order.push_back(entry.first);
    m_tree->ReorderChildren(group, order);
  };
  CColumnTreeItem* selected = m_tree->currentItem();
  switch (GetItemLevel(selected)) {
    case kLevelGroup:
      sortGroup(selected);
      break;
    case kLevelRoot:
    // With nothing selected all groups are sorted, just as for the root. Machines are sorted
    // within their group and do not change groups.
    case kLevelNone:
      for (CColumnTreeItem* group : Children(RootItem())) sortGroup(group);
      break;
    default:
      break;  // a selected machine sorts nothing
  }
}

// Pop-up information

QString CMachineTreeView::ItemTipText(CColumnTreeItem* item) {
  const CMachineManager* store = m_doc.GetMachineManager();
  if (!item || !store) return {};
  switch (GetItemLevel(item)) {
    case kLevelRoot:
      return Q(MachineTipText(LoadStr(ids::IDS_TIP_ROOT), LoadStr(ids::IDS_ALL_MACHINES), store->GetGlobalRule()));
    case kLevelGroup:
      return Q(
          MachineTipText(LoadStr(ids::IDS_TIP_GROUP), item->Text(0).toStdU16String(), GroupRuleOf(GroupOfItem(item))));
    case kLevelMachine: {
      const CMachineItem* record = RecordOf(item);
      if (!record) {
        // Asking for the text can delete the item when its record is gone, so the caller must not
        // use the item afterwards.
        RemoveMachineItem(item);
        return {};
      }
      return Q(MachineTipText(LoadStr(ids::IDS_TIP_MACHINE), IpToWide(record->m_dwIp), &record->GetOwnRule()));
    }
    case kLevelConnection:
      return Q(MachineTipText(LoadStr(ids::IDS_TIP_CONNECTION), item->Text(0).toStdU16String(), nullptr));
    default:
      return {};
  }
}

void CMachineTreeView::ShowTip(const QPoint& at) {
  // The text is fetched first, as this may remove a stale item. Over empty space it is empty, and
  // the tip shown before is simply hidden.
  const QString text = ItemTipText((m_tree->itemAt(at)));
  m_tip->Hide();
  if (!text.isEmpty()) m_tip->Show(QRect(at, QSize(1, 1)), text);
}

// Export

bool CMachineTreeView::ExportTree() {
  const QString folder = m_settings ? Q(m_settings->Path) : QString();
  // A configured folder is put before the default file name with a slash; without one the bare
  // name is proposed.
  const QString proposed = folder.isEmpty() ? Str(ids::IDS_EXPORT_FILE) : folder + u'/' + Str(ids::IDS_EXPORT_FILE);
  const SavePathPicker& pick = m_savePicker ? m_savePicker : SavePathPicker(AskSavePath);
  const QString path =
      pick(this, proposed, Q(QtNameFilter(LoadStr(ids::IDS_EXPORT_FILTER))), Str(ids::IDS_EXPORT_EXTENSION));
  // The root is tested after the dialog, which may stay open while the tree changes. A cancelled
  // dialog gives an empty path and ends without a box, whereas a failed write shows one.
  if (path.isEmpty() || !RootItem()) return false;
  if (ExportTreeTo(path)) return true;
  ShowStringBox(this, ids::IDS_FILE_EXPORT_FAILED);
  return false;
}

bool CMachineTreeView::ExportTreeTo(const QString& path) const {
  const CColumnTreeItem* root = RootItem();
  if (!root) return false;
  TreeOutline outline;
  outline.root = root->Text(0).toStdU16String();
  for (const CColumnTreeItem* group : Children(root)) {
    auto& [label, machines] = outline.groups.emplace_back();
    label = group->text(0).toStdU16String();
    // Labels are taken as the tree shows them, in its present order, so an earlier sort carries
    // over into the file. Connection items are left out.
    for (const CColumnTreeItem* machine : Children(group)) machines.push_back(machine->text(0).toStdU16String());
  }
  const std::string text = TreeExportText(outline);
  // Written beside the path and renamed over it: a FIFO or a link at the path is replaced, never opened, and a
  // disk that fills up leaves an earlier export whole.
  return WriteFileAtomically(QFile::encodeName(path).toStdString(), text, 0644);
}

// New login

bool CMachineTreeView::ConnectToServer() {
  // A second request while the login dialog is open waits for that one.
  if (m_connecting || !m_doc.GetEventLink() || !m_settings) return false;
  // The flag stays set while the dialog runs its event loop, so a failure notice or a connect
  // command that arrives meanwhile is turned away above.
  m_connecting = true;
  // No poll is to run during the login. After a cancelled dialog the timers stay stopped until
  // SetTimer starts them again.
  m_onlineTimer.stop();
  m_groupTimer.stop();
  m_doc.BeginNewLogin(*this);
  // Without an installed dialog the login goes ahead at once with the settings as they are.
  const bool ok = !m_loginDialog || m_loginDialog(this);
  if (ok) m_doc.SendLogin(*m_settings);
  m_connecting = false;
  return ok;
}

void CMachineTreeView::SetNewLoginRequest(std::function<void(bool afterFailure)> request) {
  m_newLoginRequest = std::move(request);
}

void CMachineTreeView::RequestNewLogin() {
  if (m_newLoginRequest) {
    m_newLoginRequest(false);
    return;
  }
  // Queued, so the caller returns before the dialog opens and the old connection is taken down. A
  // request handler, if set, is called directly and takes over the whole login.
  QMetaObject::invokeMethod(
      this, [this] { RunNewLogin(false); }, Qt::QueuedConnection);
}

void CMachineTreeView::OnConnectFailed() {
  if (m_newLoginRequest) {
    m_newLoginRequest(true);
    return;
  }
  // No further queuing is needed, because Start connected the link's signal to this slot as
  // queued. True makes RunNewLogin report the failure before it asks for a login.
  RunNewLogin(true);
}

bool CMachineTreeView::RunNewLogin(bool afterFailure) {
  if (afterFailure) ShowStringBox(this, ids::IDS_CONNECT_FAILED);
  return ConnectToServer();
}

// Mouse: drag and drop of machines, and the pop-up information

bool CMachineTreeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_tree->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ToolTip:
      ShowTip(static_cast<QHelpEvent*>(event)->pos());
      return true;
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Every press drops an earlier pending one, so a press with another button cannot start a
      // drag from an old position.
      m_dragPress.reset();
      if (mouse->button() != Qt::LeftButton) break;
      const CColumnTreeItem* item = (m_tree->itemAt(mouse->position().toPoint()));
      if (item && GetItemLevel(item) == kLevelMachine) {
        // The address is remembered and not the item, which a record from the server may replace
        // or remove before the mouse moves. The press itself goes on to the tree, so selection
        // works as usual.
        m_dragPress = item->GetIp();
        m_pressAt = mouse->position().toPoint();
      }
      break;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      // While a drag runs the moves are kept from the tree, which would otherwise act on them
      // itself.
      if (m_dragging) {
        DragMove(at);
        return true;
      }
      // A drag begins once the left button is held and the mouse has gone the platform's drag
      // distance, so a slightly shaky click stays a click. The pending press is spent even if the
      // machine has vanished by then.
      if (m_dragPress && (mouse->buttons() & Qt::LeftButton) &&
          (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        CColumnTreeItem* item = FindMachineItemByIp(*m_dragPress);
        m_dragPress.reset();
        if (item) {
          BeginDrag(item);
          return true;
        }
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      m_dragPress.reset();
      if (m_dragging && mouse->button() == Qt::LeftButton) {
        EndDrag(mouse->position().toPoint());
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CMachineTreeView::BeginDrag(CColumnTreeItem* item) {
  m_tip->Hide();
  // Closing the groups brings their rows together, so a target is within reach without scrolling
  // past machines.
  for (CColumnTreeItem* group : Children(RootItem())) group->setExpanded(false);
  m_dragging = item->GetIp();
  SetDropHighlight(nullptr);
  m_tree->viewport()->setCursor(Qt::DragMoveCursor);
}

void CMachineTreeView::DragMove(const QPoint& at) {
  // Over empty space the last highlight stays, and since EndDrag takes its target from the
  // highlight, releasing there still drops on that item.
  if (CColumnTreeItem* item = m_tree->itemAt(at)) SetDropHighlight(item);
}

void CMachineTreeView::EndDrag(const QPoint&) {
  CColumnTreeItem* dragged = m_dragging ? FindMachineItemByIp(*m_dragging) : nullptr;
  // The persistent index turns invalid if its item was deleted during the drag. The target is then
  // null, and DropMachine answers with a beep.
  CColumnTreeItem* target = m_dropHighlight.isValid() ? m_tree->itemFromIndex(m_dropHighlight) : nullptr;
  // The drag is over before DropMachine runs, because its boxes run event loops in which mouse
  // events would otherwise continue it.
  m_dragging.reset();
  SetDropHighlight(nullptr);
  m_tree->viewport()->unsetCursor();
  DropMachine(dragged, target);
}

void CMachineTreeView::SetDropHighlight(CColumnTreeItem* item) {
  // A persistent index follows its row when others are inserted or removed above it, which a plain
  // index or row number would not.
  m_dropHighlight = item ? QPersistentModelIndex(m_tree->indexFromItem(item)) : QPersistentModelIndex();
  m_tree->SetDropHighlight(item);
}
