/*
 * Fills a tree of root, groups and machines from the machine store and keeps its three-state boxes
 * in step. The fill methods make a new root through BeginFill and hang the groups in use below it,
 * filtered by the user's rights except in Rebuild. A toggle by the user enters through the item's
 * setData and goes to OnStateToggled, which updates the item, its subtree and its ancestors;
 * settingState_ is raised during those writes so that they don't count as new toggles. The
 * collecting methods later read the boxes and look machines up in the store again by address.
 */
#include "console/controls/MachineTreeEx.h"

#include <arpa/inet.h>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "common/ModelText.h"
#include "common/TextHelpers.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MachineTreeImages.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/MachineTreeExIds.h"
#include "res/ids/SharedIds.h"

namespace {

// Group indexes 0 to 98 are the ones a list of groups offers.
constexpr int32_t kListedGroups = 99;

// The group's rule set when the group exists and is in use.
const CMachineGroup* UsedGroup(const CMachineManager& manager, int32_t group) {
  // The range test comes before the lookup, so a negative or too large index gives null.
  // AddGroupItem and IsPermitted use the group's rule without a null test, so their callers must
  // pass this check first.
  if (group < 0 || static_cast<size_t>(group) >= manager.GetGroupCount()) return nullptr;
  const CMachineGroup* rule = manager.GetGroupRule(group);
  return rule && rule->m_nUsed == 1 ? rule : nullptr;
}

bool IsActive(const CMachineItem& record) { return record.m_nDeleted == 0 && record.m_nRetired == 0; }

// The active machines of every group, each group's in address order.
using MachinesByGroup = std::array<std::vector<const CMachineItem*>, CPolicyStore::kGroupCount>;

// Sorts the store's machines into groups in a single pass, so that Fill need not walk the store
// again for each group. The pointers are borrowed from the manager and are used only while the
// fill runs.
MachinesByGroup ActiveMachinesByGroup(const CMachineManager& manager) {
  MachinesByGroup byGroup;
  CPolicyStore::MachinePosition position;
  manager.GetFirstMachinePosition(position);
  while (const CMachineItem* record = manager.GetNextMachine(position)) {
    if (IsActive(*record)) byGroup[CPolicyStore::NormalGroup(record->m_nGroup)].push_back(record);
  }
  for (auto& machines : byGroup) {
    std::sort(machines.begin(), machines.end(),
              [](const CMachineItem* a, const CMachineItem* b) { return ntohl(a->m_dwIp) < ntohl(b->m_dwIp); });
  }
  return byGroup;
}

}  // namespace

// A tree item that passes a check-box toggle made by a click or the space key to its tree, which propagates it.
class CMachineTreeExItem : public QTreeWidgetItem {
 public:
  explicit CMachineTreeExItem(int kind) : QTreeWidgetItem(kind) {
    // Qt::ItemIsAutoTristate is left out because the tree works out the partly checked state
    // itself.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The item has no tree yet, so this goes straight to the base class and starts no propagation.
    setCheckState(0, Qt::Unchecked);
  }

  void setData(int column, int role, const QVariant& value) override {
    auto* tree = qobject_cast<CMachineTreeEx*>(treeWidget());
    // Only a check state written to an item in a tree, with the guard down, counts as a toggle.
    // Texts, icons, keys and the tree's own SetState calls fall through to the base class.
    if (tree && !tree->settingState_ && column == 0 && role == Qt::CheckStateRole) {
      tree->OnStateToggled(this, static_cast<Qt::CheckState>(value.toInt()));
      // The value is not stored here: OnStateToggled has already written it through SetState,
      // which comes back to this method with the guard raised.
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }
};

// The tree stays empty, with root_ null, until a fill method runs; the checking and collecting
// methods therefore test root_ first.
CMachineTreeEx::CMachineTreeEx(const CMachineManager* store, QWidget* parent)
    : QTreeWidget(parent), m_store(store), images_(MachineTreeImages()) {
  setColumnCount(1);
  setHeaderHidden(true);
  setIconSize(QSize(16, 16));
  menu_ = new QMenu(Str(ids::IDS_TREEEX_MENU_FIND), this);
  SetControlId(menu_, ids::IDR_TREEEX_MENU);
  QAction* find = menu_->addAction(Str(ids::IDS_TREEEX_MENU_FIND_MACHINE));
  SetControlId(find, ids::ID_TREEEX_FIND_MACHINE);
  connect(find, &QAction::triggered, this, &CMachineTreeEx::OnFindMachine);
}

CMachineTreeEx::~CMachineTreeEx() = default;

void CMachineTreeEx::SetFindDialog(FindDialog dialog) { m_findDialog = std::move(dialog); }

// An item without a check box has no valid value for this role. GetState would read that as
// Qt::Unchecked, so the callers ask here first.
bool CMachineTreeEx::HasState(const QTreeWidgetItem* item) {
  return item && item->data(0, Qt::CheckStateRole).isValid();
}

Qt::CheckState CMachineTreeEx::GetState(const QTreeWidgetItem* item) {
  return static_cast<Qt::CheckState>(item->data(0, Qt::CheckStateRole).toInt());
}

uint32_t CMachineTreeEx::GetItemKey(const QTreeWidgetItem* item) {
  return item->data(0, Qt::UserRole).value<uint32_t>();
}

QTreeWidgetItem* CMachineTreeEx::BeginFill() {
  // A second fill replaces the tree instead of adding a second root.
  clear();
  setRootIsDecorated(true);
  setItemsExpandable(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  root_ = new CMachineTreeExItem(kRootItem);
  root_->setText(0, Str(ids::IDS_ALL_MACHINES));
  root_->setIcon(0, images_.value(kImageRoot));
  addTopLevelItem(root_);
  return root_;
}

QTreeWidgetItem* CMachineTreeEx::AddGroupItem(const CMachineManager& manager, int32_t group) {
  auto* item = new CMachineTreeExItem(kGroupItem);
  item->setText(0, QString::fromStdU16String(FromAnsi(manager.GetGroupRule(group)->GetName())));
  item->setIcon(0, images_.value(kImageGroup));
  // The key must be stored as uint32_t, the type in which GetItemKey reads it back.
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<uint32_t>(group)));
  root_->addChild(item);
  return item;
}

void CMachineTreeEx::AddMachineItem(QTreeWidgetItem* groupItem, const CMachineItem& record) {
  auto* item = new CMachineTreeExItem(kMachineItem);
  item->setText(0, CColumnTreeCtrl::MachineLabel(record));
  item->setIcon(0, images_.value(kImageOnline));  // whatever the online state
  item->setData(0, Qt::UserRole, QVariant::fromValue(record.m_dwIp));
  groupItem->addChild(item);
}

// Needs a group that has passed UsedGroup, since the rule is dereferenced at once.
bool CMachineTreeEx::IsPermitted(const CMachineManager& manager, int mode, int32_t group) const {
  const std::u16string name = FromAnsi(manager.GetGroupRule(group)->GetName());
  return mode == kRuleMode ? manager.CanManageGroup(name, group) : manager.CanQueryGroup(name, group);
}

void CMachineTreeEx::InitRoot() {
  QTreeWidgetItem* root = BeginFill();
  // The root is already in the tree, so a plain setCheckState would run the whole propagation;
  // SetState just sets the box.
  SetState(root, Qt::Checked);
  setCurrentItem(root);
}

void CMachineTreeEx::FillGroups(int mode, int32_t group) {
  QTreeWidgetItem* root = BeginFill();
  if (m_store) {
    for (int32_t g = 0; g < kListedGroups; ++g) {
      if (group != kAllGroups && g != CPolicyStore::NormalGroup(group)) continue;
      // The order matters: UsedGroup makes sure that there is a rule for IsPermitted to read.
      if (UsedGroup(*m_store, g) && IsPermitted(*m_store, mode, g)) AddGroupItem(*m_store, g);
    }
  }
  root->setExpanded(true);
}

void CMachineTreeEx::RebuildAll(int mode, int32_t group, uint32_t address) {
  QTreeWidgetItem* root = BeginFill();
  if (m_store) FillTree(*m_store, mode, group, address);
  root->setExpanded(true);
}

void CMachineTreeEx::RebuildFiltered(int mode, int32_t group, uint32_t address) { RebuildAll(mode, group, address); }

void CMachineTreeEx::Rebuild() {
  QTreeWidgetItem* root = BeginFill();
  // The null mode switches the rights filter off.
  if (m_store) Fill(*m_store, nullptr, kAllGroups, kAllMachines);
  root->setExpanded(true);
}

void CMachineTreeEx::FillTree(const CMachineManager& manager, int mode, int32_t group, uint32_t address) {
  Fill(manager, &mode, group, address);
}

// Adds the matching groups below the root, then their machines. With kAllMachines these come from
// the sorted lists; with a single address the permitted groups are still listed, but the machine
// appears just in the group whose rule it points to, and the others stay empty.
void CMachineTreeEx::Fill(const CMachineManager& manager, const int* mode, int32_t group, uint32_t address) {
  // The rebuild methods have made a root by now; a first direct call of FillTree has not, and
  // AddGroupItem needs one.
  if (!root_) BeginFill();
  std::optional<MachinesByGroup> all;
  if (address == kAllMachines) all = ActiveMachinesByGroup(manager);
  // kAllGroups is tested before NormalGroup, so that the marker is not treated as a group index.
  const int32_t only = group == kAllGroups ? kAllGroups : CPolicyStore::NormalGroup(group);
  for (int32_t g = 0; g < kListedGroups; ++g) {
    if (only != kAllGroups && g != only) continue;
    if (!UsedGroup(manager, g) || (mode && !IsPermitted(manager, *mode, g))) continue;
    QTreeWidgetItem* groupItem = AddGroupItem(manager, g);
    if (all) {
      for (const CMachineItem* record : (*all)[g]) AddMachineItem(groupItem, *record);
    } else if (const CMachineItem* record = manager.FindMachineByIp(address);
               record && IsActive(*record) && record->m_pGroupRule == manager.GetGroupRule(g)) {
      AddMachineItem(groupItem, *record);
    }
    // Group 0 opens by itself, as does a group that was asked for alone; the other groups stay
    // collapsed.
    if (g == 0 || only != kAllGroups) groupItem->setExpanded(true);
  }
}

void CMachineTreeEx::SetState(QTreeWidgetItem* item, Qt::CheckState s) {
  // The former value is put back instead of false, so a nested call does not lower the guard while
  // an outer one still needs it.
  const bool was = std::exchange(settingState_, true);
  item->setCheckState(0, s);
  settingState_ = was;
}

void CMachineTreeEx::SetSubtreeState(QTreeWidgetItem* item, Qt::CheckState s) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    if (i == 0 || HasState(child)) SetState(child, s);
    SetSubtreeState(child, s);
  }
}

// Climbs from item, whose state is already s, and gives each parent s as long as all siblings
// agree. With machines A and B unchecked, checking A makes the group and the root partly checked.
// Checking B as well makes the group checked, and the climb goes on to compare the groups below
// the root.
void CMachineTreeEx::UpdateAncestorsState(QTreeWidgetItem* item, Qt::CheckState s) {
  QTreeWidgetItem* current = item;
  for (QTreeWidgetItem* parent = current->parent(); parent; parent = current->parent()) {
    for (int i = 0; i < parent->childCount(); ++i) {
      const QTreeWidgetItem* sibling = parent->child(i);
      // A partly checked sibling differs from both checked and unchecked, so it makes the parent
      // partly checked too.
      if (sibling != current && HasState(sibling) && GetState(sibling) != s) {
        // Mixed below this parent: every ancestor is partly checked.
        for (QTreeWidgetItem* up = parent; up; up = up->parent()) {
          if (HasState(up)) SetState(up, Qt::PartiallyChecked);
        }
        return;
      }
    }
    if (HasState(parent)) SetState(parent, s);
    current = parent;
  }
}

void CMachineTreeEx::OnStateToggled(QTreeWidgetItem* item, Qt::CheckState s) {
  SetState(item, s);
  SetSubtreeState(item, s);
  UpdateAncestorsState(item, s);
}

// Acts as if the user had clicked the box, so the boxes below and above follow. A null item is
// accepted, which lets callers pass a failed search straight in.
void CMachineTreeEx::CheckItem(QTreeWidgetItem* item) {
  if (!item) return;
  OnStateToggled(item, Qt::Checked);
  setCurrentItem(item);
  scrollToItem(item);
}

void CMachineTreeEx::CheckAll() { CheckItem(root_); }

void CMachineTreeEx::CheckGroup(int32_t group) {
  if (!root_) return;
  for (int i = 0; i < root_->childCount(); ++i) {
    QTreeWidgetItem* item = root_->child(i);
    if (item->type() == kGroupItem && GetItemKey(item) == static_cast<uint32_t>(group)) return CheckItem(item);
  }
}

void CMachineTreeEx::CheckMachineByIp(uint32_t address) {
  CheckItem(FindMachineItem([address](const CMachineItem& record) { return record.m_dwIp == address; }));
}

void CMachineTreeEx::CheckFirstMachine() {
  CheckItem(FindMachineItem([](const CMachineItem&) { return true; }));
}

// Searches the machines shown in the tree, in tree order, and tests their current records in the
// store. A machine that the fill left out, or that the store has since dropped, is not found.
QTreeWidgetItem* CMachineTreeEx::FindMachineItem(const std::function<bool(const CMachineItem&)>& match) const {
  if (!root_ || !m_store) return nullptr;
  for (int g = 0; g < root_->childCount(); ++g) {
    QTreeWidgetItem* group = root_->child(g);
    for (int m = 0; m < group->childCount(); ++m) {
      QTreeWidgetItem* item = group->child(m);
      if (item->type() != kMachineItem) continue;
      const CMachineItem* record = m_store->FindMachineByIp(GetItemKey(item));
      if (record && match(*record)) return item;
    }
  }
  return nullptr;
}

void CMachineTreeEx::ForEachCheckedMachine(const MachineVisitor& visit) const {
  // An unchecked root means that nothing below is checked, provided the states were propagated, so
  // the walk can be skipped.
  if (!root_ || !HasState(root_) || GetState(root_) == Qt::Unchecked) return;
  for (int g = 0; g < root_->childCount(); ++g) {
    const QTreeWidgetItem* group = root_->child(g);
    for (int m = 0; m < group->childCount(); ++m) {
      const QTreeWidgetItem* item = group->child(m);
      if (item->type() == kMachineItem && HasState(item) && GetState(item) == Qt::Checked) visit(item);
    }
  }
}

void CMachineTreeEx::GetCheckedIps(std::vector<uint32_t>& addresses) const {
  if (!m_store) return;
  ForEachCheckedMachine([&](const QTreeWidgetItem* item) {
    // Addresses are appended and the vector is not emptied first, so a caller can collect from
    // several trees.
    if (m_store->FindMachineByIp(GetItemKey(item))) addresses.push_back(GetItemKey(item));
  });
}

void CMachineTreeEx::GetCheckedIpSet(std::unordered_set<uint32_t>& addresses) const {
  std::vector<uint32_t> list;
  GetCheckedIps(list);
  addresses.insert(list.begin(), list.end());
}

void CMachineTreeEx::GetCheckedMacSet(std::unordered_set<uint64_t>& keys) const {
  if (!m_store) return;
  ForEachCheckedMachine([&](const QTreeWidgetItem* item) {
    // Machines that share a MAC key end up as one entry.
    if (const CMachineItem* record = m_store->FindMachineByIp(GetItemKey(item))) keys.insert(record->MacKey());
  });
}

void CMachineTreeEx::GetCheckedGroups(std::vector<int32_t>& groups, std::vector<std::string>& names) const {
  if (!root_ || !HasState(root_) || GetState(root_) == Qt::Unchecked) return;
  for (int g = 0; g < root_->childCount(); ++g) {
    const QTreeWidgetItem* item = root_->child(g);
    if (item->type() != kGroupItem || !HasState(item) || GetState(item) != Qt::Checked) continue;
    // Both vectors grow together, so a group and its name share a position if the caller passes
    // vectors of equal length. The name is the item's text from the last fill, not a new lookup.
    groups.push_back(static_cast<int32_t>(GetItemKey(item)));
    names.push_back(ToAnsi(item->text(0).toStdU16String()));
  }
}

// Turns the entered text into a test on a record, then checks the first machine that passes. An
// address or MAC that can't be parsed, an all-zero MAC or an unknown kind returns false before the
// search. The tests hold copies of the parsed value, so they don't depend on the caller's text.
bool CMachineTreeEx::FindMachine(int kind, std::u16string_view text) {
  std::function<bool(const CMachineItem&)> match;
  switch (kind) {
    case kFindIp: {
      const std::optional<uint32_t> address = ParseIp(ToAnsi(text));
      if (!address) return false;
      match = [ip = *address](const CMachineItem& record) { return record.m_dwIp == ip; };
      break;
    }
    case kFindMac: {
      uint8_t mac[6] = {};
      if (!StringToMac(mac, text) || IsMacZero(mac)) return false;
      match = [key = MacToKey(mac)](const CMachineItem& record) { return record.MacKey() == key; };
      break;
    }
    case kFindMachineName:
      match = [name = ToAnsi(text)](const CMachineItem& record) { return EqualsNoCase(record.GetMachineName(), name); };
      break;
    case kFindMarkName:
      match = [name = ToAnsi(text)](const CMachineItem& record) { return EqualsNoCase(record.GetMarkName(), name); };
      break;
    default:
      return false;
  }
  QTreeWidgetItem* item = FindMachineItem(match);
  CheckItem(item);
  return item != nullptr;
}

void CMachineTreeEx::OnFindMachine() {
  int kind = kFindIp;
  std::u16string text;
  if (!m_findDialog || !m_findDialog(this, kind, text)) return;
  // Malformed input and a search without a match show the same message.
  if (!FindMachine(kind, text)) ShowStringBox(this, ids::IDS_MACHINE_NOT_FOUND);
}

void CMachineTreeEx::contextMenuEvent(QContextMenuEvent* event) {
  menu_->exec(event->globalPos());
  event->accept();
}

void CMachineTreeEx::mousePressEvent(QMouseEvent* event) {
  // A press on a check box selects its item too; the view alone would only toggle the box.
  if (event->button() == Qt::LeftButton) {
    // The item is made current before the base class handles the press, which may toggle the box;
    // a press on empty space keeps the selection.
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
  }
  QTreeWidget::mousePressEvent(event);
}
