/*
 * Holds a tree of items under a hidden top item and shows it to a view as a Qt item model, telling
 * of most changes late and in batches. Appended children and changed texts go into two queues;
 * updatesPending is emitted once, and FlushUpdates then announces the new rows and after them the
 * texts. An item's m_published counts the leading children the view has been told of, and index
 * and rowCount stop there. Machine items keep no label: they point to an entry of the shared
 * CMachineRows, and m_byEntry chains this tree's items of one entry.
 */
#include "console/controls/core/ColumnTreeModel.h"

#include <algorithm>
#include <climits>
#include <span>
#include <unordered_set>

#include "common/AnsiCodec.h"
#include "common/PolicyStore.h"
#include "common/TextHelpers.h"
#include "console/controls/core/ColumnTreeCells.h"

namespace {

using column_tree::HorizontalAlignment;
using column_tree::TextAt;

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

// Given no rows to share, the model makes a set of its own, so m_machines is never null.
CColumnTreeModel::CColumnTreeModel(std::shared_ptr<CMachineRows> machines, QObject* parent)
    : QAbstractItemModel(parent), m_machines(machines ? std::move(machines) : std::make_shared<CMachineRows>()) {
  m_machines->AddObserver(this);
}

// Frees the items without telling a view. The queues are emptied first, so no pointer to a freed
// item stays in them and Unqueue has nothing to search.
CColumnTreeModel::~CColumnTreeModel() {
  m_pendingChildren.clear();
  m_pendingTexts.clear();
  for (CColumnTreeItem* item : m_top.m_children) {
    item->m_pendingChildren = false;
    FreeSubtree(item);
  }
  m_top.m_children.clear();
  m_machines->RemoveObserver(this);
}

// Moves the tree's machine items over to another set of rows, walking the tree with an explicit
// stack. Null, or the set already in use, changes nothing.
void CColumnTreeModel::SetMachineRows(std::shared_ptr<CMachineRows> machines) {
  if (!machines || machines == m_machines) return;
  std::vector<CColumnTreeItem*> stack(m_top.m_children.begin(), m_top.m_children.end());
  std::vector<std::pair<CColumnTreeItem*, uint32_t>> moved;
  while (!stack.empty()) {
    CColumnTreeItem* item = stack.back();
    stack.pop_back();
    stack.insert(stack.end(), item->m_children.begin(), item->m_children.end());
    if (item->m_entry == CMachineRows::kNone) continue;
    // Read while the item still holds its old entry: after DetachMachine its ip and MAC key would
    // come out as 0.
    const uint32_t entry = machines->Acquire(item->GetIp(), item->GetMacKey(), m_machines->Label(item->m_entry));
    moved.emplace_back(item, entry);
    DetachMachine(item);
  }
  m_machines->RemoveObserver(this);
  m_machines = std::move(machines);
  m_machines->AddObserver(this);
  // Entry numbers belong to one set of rows, so the chains are built anew from the numbers the new
  // set gave.
  m_byEntry.clear();
  for (const auto& [item, entry] : moved) AttachMachine(item, entry);
}

// An index out of range goes to the nearer end: with 3 columns, 99 becomes 3 and -1 becomes 0.
// Titles and alignments shift, while the items' texts keep their column numbers.
void CColumnTreeModel::InsertColumn(int index, const QString& title, int alignment) {
  index = std::clamp(index, 0, ColumnCount());
  beginInsertColumns({}, index, index);
  m_titles.insert(m_titles.begin() + index, title);
  m_alignments.insert(m_alignments.begin() + index, alignment);
  endInsertColumns();
}

int CColumnTreeModel::ColumnAlignment(int column) const {
  return column >= 0 && static_cast<size_t>(column) < m_alignments.size() ? m_alignments[static_cast<size_t>(column)]
                                                                          : kAlignLeft;
}

QString CColumnTreeModel::ColumnTitle(int column) const {
  return column >= 0 && column < ColumnCount() ? m_titles[static_cast<size_t>(column)] : QString();
}

void CColumnTreeModel::SetImageList(QList<QIcon> icons) { m_icons = std::move(icons); }

QIcon CColumnTreeModel::GetImage(int index) const {
  return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon();
}

// Both the item losing the highlight and the one gaining it are queued, since the background of
// each changes. Passing the current item again returns early and keeps the old brush.
void CColumnTreeModel::SetHighlightedItem(const CColumnTreeItem* item, const QBrush& brush) {
  if (item == m_highlighted) return;
  if (m_highlighted) QueueText(const_cast<CColumnTreeItem*>(m_highlighted));
  m_highlighted = item;
  m_highlightBrush = brush;
  if (item) QueueText(const_cast<CColumnTreeItem*>(item));
}

// Insertion

CColumnTreeItem* CColumnTreeModel::NewItem(CColumnTreeItem::Kind kind, int image, CColumnTreeItem* parent,
                                           int position) {
  CColumnTreeItem* p = parent ? parent : &m_top;
  auto* item = new CColumnTreeItem(this, kind);
  item->m_parent = p;
  // The image index is kept in 8 bits, with -1 for no image; 300 would be stored as 127.
  item->m_image = static_cast<int8_t>(std::clamp(image, -1, 127));
  ++m_itemCount;
  const int count = p->childCount();
  if (position < 0 || position >= count) {
    // An appended child waits for the next flush, so that many appends reach the view at once.
    item->m_row = count;
    // If the rows before it were all numbered right, the new last one is too, so the stale mark
    // moves past it. Otherwise the mark stays at the earlier row.
    if (p->m_staleFrom == count) p->m_staleFrom = count + 1;
    p->m_children.push_back(item);
    QueueChildren(p);
    return item;
  }
  // An item put between others is told at once, its parent and the parent's children first.
  FlushTexts();
  // Queued texts hold row numbers that this insertion shifts, hence the flush before it. The
  // waiting children must be published as well: m_published counts leading children, so position
  // can be named to the view only when the rows around it are known.
  Publish(p);
  PublishChildren(p);
  beginInsertRows(IndexKnown(p), position, position);
  p->m_children.insert(p->m_children.begin() + position, item);
  p->m_staleFrom = std::min(p->m_staleFrom, position);
  ++p->m_published;
  endInsertRows();
  return item;
}

CColumnTreeItem* CColumnTreeModel::InsertItem(const QString& text, int image, CColumnTreeItem* parent,
                                              int32_t userData) {
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Plain, image, parent);
  std::vector<std::pair<int, std::u16string>> cells = {{0, text.toStdU16String()}};
  Pack(item, cells);
  item->m_userData = userData;
  return item;
}

CColumnTreeItem* CColumnTreeModel::InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId,
                                                   int image) {
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Group, image, parent);
  std::vector<std::pair<int, std::u16string>> cells = {{0, name.toStdU16String()}};
  Pack(item, cells);
  item->m_userData = groupId;
  // One id may have several items in different places of the tree; FindGroupItem picks the one
  // under the root.
  m_groups[groupId].push_back(item);
  return item;
}

CColumnTreeItem* CColumnTreeModel::InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip,
                                                     const uint8_t mac[6], int image, int position) {
  const uint32_t entry = m_machines->Acquire(ip, IsMacZero(mac) ? 0 : MacToKey(mac), label.toStdU16String());
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Machine, image, parent, position);
  AttachMachine(item, entry);
  return item;
}

CColumnTreeItem* CColumnTreeModel::InsertMachineItem(const CMachineControl& record, CColumnTreeItem* parent,
                                                     int image) {
  const uint32_t entry = m_machines->Acquire(record);
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Machine, image, parent);
  AttachMachine(item, entry);
  return item;
}

// The tree's items of one entry are chained in the order they were made.
void CColumnTreeModel::AttachMachine(CColumnTreeItem* machine, uint32_t entry) {
  machine->m_entry = entry;
  machine->m_nextSame = nullptr;
  // Grows to the capacity of the rows at once, so that further entries within it need no resize.
  if (m_byEntry.size() <= entry) m_byEntry.resize(std::max<size_t>(m_machines->Capacity(), entry + 1), nullptr);
  // link is the address of the pointer to be written, either the chain's head or the last item's
  // m_nextSame, so an empty chain needs no case of its own.
  CColumnTreeItem** link = &m_byEntry[entry];
  while (*link) link = &(*link)->m_nextSame;
  *link = machine;
}

// Takes the item out of its entry's chain and gives back its hold on the entry. Items without an
// entry return at once, which lets FreeSubtree call this for items of each kind.
void CColumnTreeModel::DetachMachine(CColumnTreeItem* machine) {
  const uint32_t entry = machine->m_entry;
  if (entry == CMachineRows::kNone) return;
  if (entry < m_byEntry.size()) {
    for (CColumnTreeItem** link = &m_byEntry[entry]; *link; link = &(*link)->m_nextSame) {
      if (*link == machine) {
        *link = machine->m_nextSame;
        break;
      }
    }
  }
  machine->m_entry = CMachineRows::kNone;
  machine->m_nextSame = nullptr;
  m_machines->Release(entry);
}

// The keys are changed in the shared entry, so other items pointing to it see the new ones too.
void CColumnTreeModel::SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]) {
  if (!machine || machine->m_entry == CMachineRows::kNone) return;
  m_machines->SetKeys(machine->m_entry, ip, IsMacZero(mac) ? 0 : MacToKey(mac));
}

void CColumnTreeModel::UpdateMachine(CColumnTreeItem* machine, const CMachineControl& record) {
  if (machine && machine->m_entry != CMachineRows::kNone) m_machines->Update(machine->m_entry, record);
}

// Queues a repaint for this tree's items of the entry. SetItemText relies on it: it hands a
// machine's label to the rows and queues nothing itself. An entry beyond m_byEntry has no item in
// this tree.
void CColumnTreeModel::OnMachineLabelChanged(uint32_t entry) {
  if (entry >= m_byEntry.size()) return;
  for (CColumnTreeItem* item = m_byEntry[entry]; item; item = item->m_nextSame) QueueText(item);
}

void CColumnTreeModel::SetItemImage(CColumnTreeItem* item, int image) {
  if (!item || item->m_image == image) return;
  item->m_image = static_cast<int8_t>(std::clamp(image, -1, 127));
  QueueText(item);
}

void CColumnTreeModel::SetItemUserData(CColumnTreeItem* item, int32_t value) {
  if (!item) return;
  // A group is filed in m_groups under its user data, and FreeSubtree looks it up there by that
  // value, so the list and the field must change together. The old id may be left with an empty
  // list, which FindGroupItem passes over.
  if (item->m_kind == CColumnTreeItem::Kind::Group) {
    std::erase(m_groups[item->m_userData], item);
    m_groups[value].push_back(item);
  }
  item->m_userData = value;
}

void CColumnTreeModel::SetItemText(CColumnTreeItem* item, int column, std::u16string text) {
  if (!item || column < 0) return;
  if (column == 0 && item->m_entry != CMachineRows::kNone) {
    m_machines->SetLabel(item->m_entry, text);
    return;
  }
  std::vector<std::pair<int, std::u16string>> cells = {{column, std::move(text)}};
  Pack(item, cells);
  QueueText(item);
}

void CColumnTreeModel::SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts) {
  std::vector<std::pair<int, std::u16string>> wide;
  wide.reserve(texts.size());
  for (const auto& [column, text] : texts) wide.emplace_back(column, text.toStdU16String());
  SetItemTexts(item, wide);
}

void CColumnTreeModel::SetItemTexts(CColumnTreeItem* item, std::vector<std::pair<int, std::u16string>>& texts) {
  if (!item) return;
  if (item->m_entry != CMachineRows::kNone) {
    for (auto& [column, text] : texts) {
      if (column == 0) m_machines->SetLabel(item->m_entry, text);
    }
  }
  Pack(item, texts);
  QueueText(item);
}

// The texts given and the texts kept in the item's block; a later cell for a column wins over an earlier one.
// A machine's label is its entry's and never kept here. When every text is given anew, as a record gives its
// row's, and the block has room, they are written over the old ones: the old block is never read.
template <typename Cells>
void CColumnTreeModel::Pack(CColumnTreeItem* item, const Cells& cells) {
  const bool machine = item->m_entry != CMachineRows::kNone;
  // Cells with a negative column are dropped, and so is a machine's column 0, which the callers
  // pass to the entry themselves.
  const auto given = [machine](int column) { return column >= 0 && !(machine && column == 0); };
  const size_t oldCount = item->m_textCount;
  size_t count = oldCount;
  for (const auto& [column, text] : cells) {
    if (given(column)) count = std::max(count, static_cast<size_t>(column) + 1);
  }
  // m_textCount has 16 bits, so the count stops at 65535 and cells for column 65535 or above are
  // skipped in the loop below.
  count = std::min<size_t>(count, 0xFFFF);
  // Views have a dozen columns or so: their texts are gathered without an allocation.
  constexpr size_t kFew = 32;
  std::array<std::u16string_view, kFew> fewTexts;
  std::array<bool, kFew> fewGiven{};
  std::vector<std::u16string_view> manyTexts;
  std::unique_ptr<bool[]> manyGiven;
  std::span<std::u16string_view> texts(fewTexts.data(), std::min(count, kFew));
  std::span<bool> isGiven(fewGiven.data(), texts.size());
  // Up to 32 columns use the arrays on the stack; from 33 on both spans are pointed at heap
  // storage.
  if (count > kFew) {
    manyTexts.resize(count);
    manyGiven = std::make_unique<bool[]>(count);
    texts = manyTexts;
    isGiven = {manyGiven.get(), count};
  }
  size_t givenCount = 0;
  for (const auto& [column, text] : cells) {
    if (!given(column) || static_cast<size_t>(column) >= count) continue;
    const auto i = static_cast<size_t>(column);
    texts[i] = text;
    // A column given twice counts once, or the total could reach count while some column is still
    // missing.
    if (!isGiven[i]) ++givenCount;
    isGiven[i] = true;
  }
  // True when no old text survives. A machine item with any columns never gets here with true, as
  // its column 0 is not counted as given, so it gets a fresh block each time.
  const bool keepsNone = givenCount == count;
  for (size_t i = 0; !keepsNone && i < std::min(oldCount, count); ++i) {
    if (!isGiven[i]) texts[i] = TextAt(item->m_texts.get(), oldCount, i);
  }
  // Two units per text for its end, then the texts. For "ab" and "cde" that is 4 + 5 = 9 units:
  // the ends 2 and 5 as 0, 2, 0, 5, then the five letters.
  size_t length = 2 * count;
  for (std::u16string_view text : texts) length += text.size();
  std::unique_ptr<char16_t[]> fresh;
  char16_t* block = item->m_texts.get();
  // The block is reused while the new length is between half its room and all of it: a room of 40
  // takes 20 to 40 units, while 19 or 41 get a new block. Writing in place requires that the cells
  // given do not point into this item's own block.
  if (!keepsNone || length > item->m_textRoom || length < item->m_textRoom / 2 || !block) {
    fresh = std::make_unique_for_overwrite<char16_t[]>(std::max<size_t>(length, 1));
    block = fresh.get();
  }
  char16_t* at = block + 2 * count;
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::u16string_view text = texts[i];
    std::copy(text.begin(), text.end(), at);
    at += text.size();
    end += text.size();
    // The end is split into its high and low 16 bits: 70000 is stored as 1 and 4464.
    block[2 * i] = static_cast<char16_t>(end >> 16);
    block[2 * i + 1] = static_cast<char16_t>(end & 0xFFFF);
  }
  // The old block is let go only now, because kept texts were views into it until they were
  // copied.
  if (fresh) {
    item->m_texts = std::move(fresh);
    item->m_textRoom = static_cast<uint32_t>(std::min<size_t>(std::max<size_t>(length, 1), UINT32_MAX));
  }
  item->m_textCount = static_cast<uint16_t>(count);
}

// Row ring

int CColumnTreeModel::NextRowSlot(CColumnTreeItem* item) {
  // Steps through 0 to kRingSize - 1 and starts over, the same range that SetOrInsertRow accepts
  // for n. The counter is kept in the item, so each parent has its own ring.
  if (!item) return -1;
  item->m_ring = static_cast<int8_t>((item->m_ring + 1) % CColumnTreeItem::kRingSize);
  return item->m_ring;
}

CColumnTreeItem* CColumnTreeModel::SetOrInsertRow(std::u16string text, int image, CColumnTreeItem* parent, int n) {
  std::vector<std::pair<int, std::u16string>> cells = {{0, std::move(text)}};
  return SetOrInsertRow(cells, image, parent, n);
}

// Overwrites child n if there is one and appends otherwise. A new row goes to the end whatever n
// is: with 3 rows and n = 5 it becomes row 3. The image is used for a new row only; an existing
// one keeps its own.
CColumnTreeItem* CColumnTreeModel::SetOrInsertRow(std::vector<std::pair<int, std::u16string>>& cells, int image,
                                                  CColumnTreeItem* parent, int n) {
  if (!parent || n < 0 || n >= CColumnTreeItem::kRingSize) return nullptr;
  if (n < parent->childCount()) {
    CColumnTreeItem* row = parent->m_children[static_cast<size_t>(n)];
    SetItemTexts(row, cells);
    return row;
  }
  CColumnTreeItem* row = NewItem(CColumnTreeItem::Kind::Row, image, parent);
  Pack(row, cells);
  return row;
}

// Works as the overload above, for cells that are only views of their text. Pack copies them
// before the call returns, so the caller's buffers need not last longer.
CColumnTreeItem* CColumnTreeModel::SetOrInsertRow(std::span<const TextCell> cells, int image, CColumnTreeItem* parent,
                                                  int n) {
  if (!parent || n < 0 || n >= CColumnTreeItem::kRingSize) return nullptr;
  if (n < parent->childCount()) {
    CColumnTreeItem* row = parent->m_children[static_cast<size_t>(n)];
    if (row->m_entry != CMachineRows::kNone) {
      for (const auto& [column, text] : cells) {
        if (column == 0) m_machines->SetLabel(row->m_entry, text);
      }
    }
    Pack(row, cells);
    QueueText(row);
    return row;
  }
  CColumnTreeItem* row = NewItem(CColumnTreeItem::Kind::Row, image, parent);
  Pack(row, cells);
  return row;
}

// Finding

CColumnTreeItem* CColumnTreeModel::GetRootItem() const { return TopLevelItem(0); }

CColumnTreeItem* CColumnTreeModel::TopLevelItem(int index) const { return m_top.child(index); }

bool CColumnTreeModel::IsGroupOfRoot(const CColumnTreeItem* item) const {
  const CColumnTreeItem* root = GetRootItem();
  return root && item->m_parent == root;
}

// True two levels below the root, that is, for a child of one of its groups. The searches use this
// to pass over items of the same machine elsewhere in the tree.
bool CColumnTreeModel::IsMachineOfRoot(const CColumnTreeItem* item) const {
  return item->m_parent != &m_top && IsGroupOfRoot(item->m_parent);
}

CColumnTreeItem* CColumnTreeModel::FindGroupItem(int32_t groupId) const {
  const auto it = m_groups.find(groupId);
  if (it == m_groups.end()) return nullptr;
  for (CColumnTreeItem* item : it->second) {
    if (IsGroupOfRoot(item)) return item;
  }
  return nullptr;
}

CColumnTreeItem* CColumnTreeModel::FirstOfRoot(uint32_t entry) const {
  if (entry >= m_byEntry.size()) return nullptr;
  for (CColumnTreeItem* item = m_byEntry[entry]; item; item = item->m_nextSame) {
    if (IsMachineOfRoot(item)) return item;
  }
  return nullptr;
}

// The rows are shared, so an entry with this ip may have no item under this tree's root; the
// search then goes on to the next entry with the same ip.
CColumnTreeItem* CColumnTreeModel::FindMachineByIp(uint32_t ip) const {
  for (uint32_t entry = m_machines->FirstWithIp(ip); entry != CMachineRows::kNone;
       entry = m_machines->NextWithIp(entry)) {
    if (CColumnTreeItem* item = FirstOfRoot(entry)) return item;
  }
  return nullptr;
}

CColumnTreeItem* CColumnTreeModel::FindMachineByMacKey(uint64_t macKey) const {
  for (uint32_t entry = m_machines->FirstWithMac(macKey); entry != CMachineRows::kNone;
       entry = m_machines->NextWithMac(entry)) {
    if (CColumnTreeItem* item = FirstOfRoot(entry)) return item;
  }
  return nullptr;
}

// The MAC goes first, so a machine whose address has changed is still found by it. The ip decides
// when the MAC is all zeros or leads to no item.
CColumnTreeItem* CColumnTreeModel::FindMachine(uint32_t ip, const uint8_t mac[6]) const {
  if (!IsMacZero(mac)) {
    if (CColumnTreeItem* item = FindMachineByMacKey(MacToKey(mac))) return item;
  }
  return FindMachineByIp(ip);
}

void CColumnTreeModel::PrefetchMachine(uint32_t ip, const uint8_t mac[6]) const {
  m_machines->PrefetchLookup(ip, IsMacZero(mac) ? 0 : MacToKey(mac));
}

// Moving and deleting

bool CColumnTreeModel::MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId) {
  CColumnTreeItem* machine = FindMachine(ip, mac);
  if (!machine) return false;
  CColumnTreeItem* target = FindGroupItem(groupId);
  // A group without an item falls back to group 0.
  if (!target) target = FindGroupItem(0);
  if (machine->parent() == target) return false;
  // The item is replaced, not moved: pointers to the old one are dead after this call. Image, user
  // data and entry go over to the new item; the rows below the old one are freed with it.
  CColumnTreeItem* moved = NewItem(CColumnTreeItem::Kind::Machine, machine->m_image, target);
  moved->m_userData = machine->m_userData;
  // AttachMachine takes no hold on the entry, so one is taken here for the new item. It must come
  // before DeleteItem, which releases the old item's hold.
  m_machines->Share(machine->m_entry);
  AttachMachine(moved, machine->m_entry);
  DeleteItem(machine);
  return true;
}

// The flag spares a search of the queue for items that are not in it.
void CColumnTreeModel::Unqueue(CColumnTreeItem* item) {
  if (item->m_pendingChildren) std::erase(m_pendingChildren, item);
  item->m_pendingChildren = false;
}

// Frees an item after its children and removes it from the chains, the group lists and the queue
// of parents. It neither tells the view nor edits the parent's list, and it does not touch
// m_pendingTexts: callers must have flushed or cleared that queue, or it would keep pointers to
// freed items.
void CColumnTreeModel::FreeSubtree(CColumnTreeItem* item) {
  for (CColumnTreeItem* child : item->m_children) FreeSubtree(child);
  item->m_children.clear();
  DetachMachine(item);
  if (item->m_kind == CColumnTreeItem::Kind::Group) {
    const auto it = m_groups.find(item->m_userData);
    if (it != m_groups.end()) {
      std::erase(it->second, item);
      if (it->second.empty()) m_groups.erase(it);
    }
  }
  Unqueue(item);
  // Otherwise the next SetHighlightedItem would queue a freed item.
  if (m_highlighted == item) m_highlighted = nullptr;
  if (m_itemCount > 0) --m_itemCount;
  delete item;
}

// The view knows an item only if the item and each ancestor lie within the published part of their
// parent's children.
bool CColumnTreeModel::IsKnown(const CColumnTreeItem* item) const {
  for (; item != &m_top; item = item->m_parent) {
    if (RowOf(item) >= item->m_parent->m_published) return false;
  }
  return true;
}

// Removes children first to last, with both ends brought into range. Queued texts are flushed
// before anything moves, because they hold row numbers and item pointers.
void CColumnTreeModel::RemoveChildren(CColumnTreeItem* parent, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, parent->childCount() - 1);
  if (first > last) return;
  FlushTexts();
  // The view is told only of rows it knows. With 5 children, 3 of them published, removing 1 to 4
  // announces rows 1 to 2 and leaves m_published at 1.
  const int knownLast = std::min(last, parent->m_published - 1);
  const bool tell = first <= knownLast && IsKnown(parent);
  if (tell) beginRemoveRows(IndexKnown(parent), first, knownLast);
  std::vector<CColumnTreeItem*> removed(parent->m_children.begin() + first, parent->m_children.begin() + last + 1);
  parent->m_children.erase(parent->m_children.begin() + first, parent->m_children.begin() + last + 1);
  if (first < parent->m_published) parent->m_published -= std::min(last, parent->m_published - 1) - first + 1;
  parent->m_staleFrom = std::min(parent->m_staleFrom, first);
  if (tell) endRemoveRows();
  // Freed only after endRemoveRows, since indexes the view holds until then carry pointers to
  // these items.
  for (CColumnTreeItem* item : removed) FreeSubtree(item);
}

void CColumnTreeModel::DeleteItem(CColumnTreeItem* item) {
  if (!item || item == &m_top) return;
  const int row = RowOf(item);
  RemoveChildren(item->m_parent, row, row);
}

void CColumnTreeModel::DeleteChildren(CColumnTreeItem* item) {
  if (item) RemoveChildren(item, 0, item->childCount() - 1);
}

void CColumnTreeModel::DeleteAllItems() {
  beginResetModel();
  // Flags and queue are cleared together. Each FreeSubtree would otherwise search the queue, and a
  // flag left set on the top item would keep QueueChildren from queueing it again.
  for (CColumnTreeItem* item : m_pendingChildren) item->m_pendingChildren = false;
  m_pendingChildren.clear();
  m_pendingTexts.clear();
  m_top.m_pendingChildren = false;
  for (CColumnTreeItem* item : m_top.m_children) FreeSubtree(item);
  m_top.m_children.clear();
  m_top.m_published = 0;
  m_top.m_staleFrom = 0;
  m_groups.clear();
  m_highlighted = nullptr;
  m_itemCount = 0;
  endResetModel();
}

CColumnTreeItem* CColumnTreeModel::RebuildFromStore(const CPolicyStore& store, const QString& rootText,
                                                    const RebuildStyle& style) {
  DeleteAllItems();
  // The insertions below all append, so they only fill the queue and no beginInsertRows falls
  // inside the reset.
  beginResetModel();
  CColumnTreeItem* root = InsertItem(rootText, style.root);
  std::unordered_map<const CRule*, CColumnTreeItem*> groupOfRule;
  const int32_t groups = static_cast<int32_t>(std::min<size_t>(store.GetGroupCount(), CPolicyStore::kGroupCount - 1));
  for (int32_t index = 0; index < groups; ++index) {
    const CMachineGroup* group = store.GetGroupRule(index);
    if (!group || group->m_nUsed != 1) continue;
    CColumnTreeItem* item = InsertGroupItem(Q(FromAnsi(group->GetName())), root, index, style.group);
    item->m_editable = style.editableGroups;
    groupOfRule[group] = item;
  }
  CPolicyStore::MachinePosition position;
  store.GetFirstMachinePosition(position);
  while (const CMachineItem* record = store.GetNextMachine(position)) {
    if (record->m_nDeleted != 0 || record->m_nRetired != 0) continue;
    // Records name their group by its rule, so the map leads from the rule to the item made above.
    // A machine whose group got no item is left out.
    const auto it = groupOfRule.find(record->m_pGroupRule);
    if (it != groupOfRule.end())
      InsertMachineItem(*record, it->second, record->m_nOnline == 1 ? style.online : style.offline);
  }
  // The view reads everything anew at the end of the reset.
  for (CColumnTreeItem* item : m_pendingChildren) {
    // Counts the new children as known without announcing them. The top item is in this queue as
    // well, because the root was appended to it.
    item->m_published = item->childCount();
    item->m_pendingChildren = false;
  }
  m_pendingChildren.clear();
  m_pendingTexts.clear();
  endResetModel();
  // Expanded after the reset, when the view can take indexes of the new items.
  if (CColumnTreeItem* first = FindGroupItem(0)) first->setExpanded(true);
  root->setExpanded(true);
  return root;
}

// Telling the view

int CColumnTreeModel::RowOf(const CColumnTreeItem* item) const {
  CColumnTreeItem* p = item->m_parent;
  if (!p) return 0;
  // Rows are renumbered on demand. Insertions and removals only lower m_staleFrom, so many of them
  // cost one pass here. After row 2 of 5 is removed, the mark is 2 and the next query renumbers
  // rows 2 and 3.
  if (p->m_staleFrom < p->childCount()) {
    for (size_t i = static_cast<size_t>(p->m_staleFrom); i < p->m_children.size(); ++i)
      p->m_children[i]->m_row = static_cast<int32_t>(i);
    p->m_staleFrom = p->childCount();
  }
  return item->m_row;
}

// Makes an index without publishing anything, so the caller must be sure that the view knows the
// item, or be about to make it known.
QModelIndex CColumnTreeModel::IndexKnown(const CColumnTreeItem* item, int column) const {
  if (!item || item == &m_top) return {};
  return createIndex(RowOf(item), column, const_cast<CColumnTreeItem*>(item));
}

// Gives an index that the view can use at once, publishing the item and its ancestors first. It
// can therefore emit row insertions and must not be called while another change is being
// announced. An item of another model gets an invalid index.
QModelIndex CColumnTreeModel::IndexOf(const CColumnTreeItem* item, int column) {
  if (!item || item == &m_top || item->m_model != this) return {};
  Publish(const_cast<CColumnTreeItem*>(item));
  return IndexKnown(item, column);
}

// Works from the top down, because beginInsertRows needs a parent the view already knows. An
// unpublished item brings all its waiting siblings with it.
void CColumnTreeModel::Publish(CColumnTreeItem* item) {
  if (item == &m_top) return;
  Publish(item->m_parent);
  if (RowOf(item) >= item->m_parent->m_published) PublishChildren(item->m_parent);
}

void CColumnTreeModel::PublishChildren(CColumnTreeItem* parent) {
  const int count = parent->childCount();
  if (parent->m_published >= count) return;
  // With 3 of 7 children published this announces rows 3 to 6. m_published must rise between the
  // two calls, as rowCount reads it. A parent published early stays queued, and the next flush
  // finds nothing left to do for it.
  beginInsertRows(IndexKnown(parent), parent->m_published, count - 1);
  parent->m_published = count;
  endInsertRows();
}

void CColumnTreeModel::Queued() {
  if (m_signalled) return;
  // Set before the signal, so that a flush run directly from a slot can clear it again. Until a
  // flush does, further changes stay silent.
  m_signalled = true;
  emit updatesPending();
}

void CColumnTreeModel::QueueChildren(CColumnTreeItem* parent) {
  if (parent->m_pendingChildren) return;
  parent->m_pendingChildren = true;
  m_pendingChildren.push_back(parent);
  Queued();
}

void CColumnTreeModel::QueueText(CColumnTreeItem* item) {
  // An item the view does not know yet shows its texts when it is told of it.
  if (!IsKnown(item)) return;
  // Without an event loop to flush it, the queue stays bounded all the same.
  constexpr size_t kMaxPendingTexts = 1 << 16;
  if (m_pendingTexts.size() >= kMaxPendingTexts) FlushTexts();
  // Everything the flush needs is taken now, while the item is at hand: positions hold until rows move or go,
  // which flushes the queue first.
  CColumnTreeItem* parent = item->m_parent;
  // The path sorts the entries, the parent groups them, and the last field tells whether the view
  // can be given the cheaper row change.
  m_pendingTexts.push_back({PathOf(parent), parent, item, RowOf(item), item->m_kind == CColumnTreeItem::Kind::Row});
  Queued();
}

// The row numbers from the top level down to the item, padded with -1. The third child of the
// second top-level item gives 1, 2, -1 and so on. As -1 is below any row, a parent sorts before
// its children.
CColumnTreeModel::Path CColumnTreeModel::PathOf(const CColumnTreeItem* item) const {
  std::array<int32_t, 16> up;
  size_t depth = 0;
  for (; item && item != &m_top && depth < up.size(); item = item->m_parent) up[depth++] = RowOf(item);
  Path path;
  path.fill(-1);
  for (size_t i = 0; i < path.size() && i < depth; ++i) path[i] = up[depth - 1 - i];
  return path;
}

void CColumnTreeModel::FlushUpdates() {
  // Cleared first, so a change made while the view is being told signals again.
  m_signalled = false;
  if (!m_pendingChildren.empty()) {
    std::vector<CColumnTreeItem*> parents;
    // Swapped out, because telling the view can lead to new appends, which then go into a fresh
    // queue instead of the one being walked.
    parents.swap(m_pendingChildren);
    std::vector<std::pair<Path, CColumnTreeItem*>> keyed;
    keyed.reserve(parents.size());
    for (CColumnTreeItem* parent : parents) {
      parent->m_pendingChildren = false;
      keyed.emplace_back(PathOf(parent), parent);
    }
    // In the order the view shows them, so that the view finds each next one near the last.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, parent] : keyed) {
      Publish(parent);
      PublishChildren(parent);
    }
  }
  FlushTexts();
}

void CColumnTreeModel::FlushTexts() {
  const int lastColumn = ColumnCount() - 1;
  // Without columns there is no cell range to report, so the queued texts are dropped.
  if (m_pendingTexts.empty() || lastColumn < 0) {
    m_pendingTexts.clear();
    return;
  }
  std::vector<PendingText> pending;
  pending.swap(m_pendingTexts);
  // In the order the view shows them: one range per parent, over the rows that changed.
  std::sort(pending.begin(), pending.end(), [](const PendingText& a, const PendingText& b) {
    if (a.path != b.path) return a.path < b.path;
    // Paths have a fixed length, so different parents can share one. The parent's address then
    // keeps their entries apart, which the grouping below depends on.
    return a.parent != b.parent ? std::less<>()(a.parent, b.parent) : a.row < b.row;
  });
  bool rows = false;
  for (size_t i = 0; i < pending.size();) {
    const PendingText& first = pending[i];
    bool allRows = true;
    size_t last = i;
    // Takes in the entries of one parent. If its rows 2, 5 and 9 changed, one dataChanged covers 2
    // to 9, unchanged rows between them included.
    for (; i < pending.size() && pending[i].parent == first.parent; ++i) {
      last = i;
      allRows = allRows && pending[i].isRow;
    }
    // Rows need only a repaint, which the view can tell without reading them.
    if (m_view && allRows != rows) {
      rows = allRows;
      rows ? m_view->BeginRowChanges() : m_view->EndRowChanges();
    }
    if (rows) m_view->RowsChanged(first.parent == &m_top ? nullptr : first.parent, first.row, pending[last].row);
    emit dataChanged(createIndex(first.row, 0, first.item),
                     createIndex(pending[last].row, lastColumn, pending[last].item));
  }
  // Closes the bracket left open when the last parent had only rows.
  if (rows) m_view->EndRowChanges();
}

// QAbstractItemModel

CColumnTreeItem* CColumnTreeModel::ItemFromIndex(const QModelIndex& index) const {
  // The internal pointer is an item only in this model's own indexes; one from another model gives
  // null.
  return index.isValid() && index.model() == this ? static_cast<CColumnTreeItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CColumnTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const CColumnTreeItem* p = parent.isValid() ? ItemFromIndex(parent) : &m_top;
  // Bounded by m_published and not by the number of children, so the view cannot reach a row
  // before it has been announced.
  if (!p || row < 0 || row >= p->m_published || column < 0 || column >= ColumnCount()) return {};
  return createIndex(row, column, p->m_children[static_cast<size_t>(row)]);
}

QModelIndex CColumnTreeModel::parent(const QModelIndex& index) const {
  const CColumnTreeItem* item = ItemFromIndex(index);
  if (!item || item->m_parent == &m_top) return {};
  return IndexKnown(item->m_parent);
}

int CColumnTreeModel::rowCount(const QModelIndex& parent) const {
  // Children hang on column 0 alone, as Qt's tree views expect.
  if (parent.column() > 0) return 0;
  const CColumnTreeItem* p = parent.isValid() ? ItemFromIndex(parent) : &m_top;
  return p ? p->m_published : 0;
}

int CColumnTreeModel::columnCount(const QModelIndex&) const { return ColumnCount(); }

bool CColumnTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CColumnTreeModel::data(const QModelIndex& index, int role) const {
  const CColumnTreeItem* item = ItemFromIndex(index);
  return item ? item->data(index.column(), role) : QVariant();
}

// The edit and display roles set the same text. The view hears of the change with the next flush,
// not before this returns.
bool CColumnTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  CColumnTreeItem* item = ItemFromIndex(index);
  if (!item || (role != Qt::EditRole && role != Qt::DisplayRole)) return false;
  SetItemText(item, index.column(), value.toString().toStdU16String());
  return true;
}

QVariant CColumnTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) return {};
  if (role == Qt::DisplayRole) return m_titles[static_cast<size_t>(section)];
  if (role == Qt::TextAlignmentRole) return int(HorizontalAlignment(ColumnAlignment(section)) | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags CColumnTreeModel::flags(const QModelIndex& index) const {
  const CColumnTreeItem* item = ItemFromIndex(index);
  return item ? item->flags() : Qt::NoItemFlags;
}
