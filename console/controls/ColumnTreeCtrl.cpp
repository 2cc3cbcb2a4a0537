#include "console/controls/ColumnTreeCtrl.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "common/AnsiCodec.h"
#include "common/PolicyStore.h"
#include "common/TextHelpers.h"
#include "console/controls/Str.h"

namespace {

// Replaces each "%s" of format in turn with the next argument; surplus markers stay empty, so a language file
// with a wrong count of markers cannot read past the arguments.
QString FormatMarkers(const QString& format, std::initializer_list<QString> args) {
  QString out;
  auto next = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

Qt::Alignment HorizontalAlignment(int alignment) {
  switch (alignment) {
    case CColumnTreeCtrl::kAlignRight:
      return Qt::AlignRight;
    case CColumnTreeCtrl::kAlignCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// The number part: from the first decimal digit, its leading run of digits. npos when the text has no digit.
qsizetype FirstDigit(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] >= u'0' && text[i] <= u'9') return i;
  }
  return -1;
}

QStringView DigitRun(const QString& text, qsizetype from) {
  if (from < 0) return {};
  qsizetype end = from;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return QStringView(text).mid(from, end - from);
}

// Compares two runs of digits by value, whatever their length (no overflow).
int CompareNumbers(QStringView a, QStringView b) {
  auto strip = [](QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'0') ++i;
    return s.mid(i);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The horizontal room that the style leaves around a cell's text, on each side.
int TextMargin(const QWidget* widget) {
  return widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// Right-aligned and centred texts that do not fit their cell start at its left edge, so that a figure loses
// its last characters rather than its leading digits.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->displayAlignment & Qt::AlignLeft || option->text.isEmpty()) return;
    const QWidget* widget = option->widget;
    if (!widget) return;
    const QRect room = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    if (option->fontMetrics.horizontalAdvance(option->text) > room.width() - 2 * TextMargin(widget)) {
      option->displayAlignment = (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
  }
};

const QString kEmpty;

}  // namespace

// --- CColumnTreeItem -------------------------------------------------------------------------------------------

CColumnTreeItem::CColumnTreeItem(CColumnTreeCtrl* owner, Kind kind)
    : QTreeWidgetItem(kItemType), owner_(owner), kind_(kind) {}

CColumnTreeItem::~CColumnTreeItem() {
  if (owner_) owner_->Unindex(this);
}

const QString& CColumnTreeItem::Text(int column) const {
  return column >= 0 && static_cast<size_t>(column) < texts_.size() ? texts_[column] : kEmpty;
}

void CColumnTreeItem::SetText(int column, const QString& text) {
  if (column < 0) return;
  if (static_cast<size_t>(column) >= texts_.size()) texts_.resize(column + 1);
  texts_[column] = text;
  emitDataChanged();
}

void CColumnTreeItem::SetTexts(const std::vector<std::pair<int, QString>>& texts) {
  for (const auto& [column, text] : texts) {
    if (column < 0) continue;
    if (static_cast<size_t>(column) >= texts_.size()) texts_.resize(column + 1);
    texts_[column] = text;
  }
  emitDataChanged();
}

QVariant CColumnTreeItem::data(int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return Text(column);
    case Qt::DecorationRole:
      if (column == 0 && owner_ && image_ >= 0) return owner_->GetImage(image_);
      return {};
    case Qt::TextAlignmentRole:
      return owner_ ? QVariant(int(HorizontalAlignment(owner_->GetColumnAlignment(column)) | Qt::AlignVCenter))
                    : QVariant();
    default:
      return QTreeWidgetItem::data(column, role);
  }
}

void CColumnTreeItem::setData(int column, int role, const QVariant& value) {
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    SetText(column, value.toString());
  } else {
    QTreeWidgetItem::setData(column, role, value);
  }
}

bool CColumnTreeItem::operator<(const QTreeWidgetItem& other) const {
  const int column = owner_ ? owner_->sortColumn_ : 0;
  return CColumnTreeCtrl::CompareItems(Text(column), other.text(column), true) < 0;
}

// --- CColumnTreeCtrl -------------------------------------------------------------------------------------------

CColumnTreeCtrl::CColumnTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSortingEnabled(false);  // header clicks sort groups and machines only (OnHeaderClicked)
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setItemDelegate(new CellDelegate(this));
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
  QHeaderView* head = header();
  head->setMinimumSectionSize(1);
  head->setStretchLastSection(false);
  head->setSectionsMovable(false);
  head->setSectionsClickable(true);
  head->setSectionResizeMode(QHeaderView::Interactive);
  connect(head, &QHeaderView::sectionClicked, this, &CColumnTreeCtrl::OnSectionClicked);
}

CColumnTreeCtrl::~CColumnTreeCtrl() {
  // Items unindex themselves while the indexes still exist.
  DeleteAllItems();
}

int CColumnTreeCtrl::InsertColumn(int index, uint32_t titleStringId, int alignment, int width) {
  const int count = columnCount();
  index = std::clamp(index, 0, count);
  QStringList titles;
  std::vector<int> widths;
  for (int i = 0; i < count; ++i) {
    titles << headerItem()->text(i);
    widths.push_back(header()->sectionSize(i));
  }
  titles.insert(index, Str(titleStringId));
  widths.insert(widths.begin() + index,
                width == -1 ? header()->defaultSectionSize() : ScaledWidth(std::max(width, 0), font()));
  alignments_.insert(alignments_.begin() + index, alignment);
  setColumnCount(count + 1);
  setHeaderLabels(titles);
  for (int i = 0; i <= count; ++i) {
    headerItem()->setTextAlignment(i, HorizontalAlignment(alignments_[i]) | Qt::AlignVCenter);
    header()->resizeSection(i, widths[i]);
  }
  if (count == 0) SetColumnImage(index, kImageAscending);
  return index;
}

int CColumnTreeCtrl::ScaledWidth(int partPixels, const QFont& font) {
  // The original font's digits are 6 pixels wide.
  const double digit = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
  return static_cast<int>(std::lround(partPixels * digit / 6.0));
}

int CColumnTreeCtrl::LabelWidthAtDepth(const QString& text, int depth) const {
  QStyleOptionViewItem option;
  option.initFrom(this);
  option.widget = this;
  option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  option.text = text;
  const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  option.decorationSize = iconSize().isValid() ? iconSize() : QSize(icon, icon);
  option.rect = QRect(0, 0, 10000, option.fontMetrics.height() + 4);
  const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  const int indent = indentation() * (depth + (rootIsDecorated() ? 1 : 0));
  return indent + room.left() + fontMetrics().horizontalAdvance(text) + 2 * TextMargin(this);
}

void CColumnTreeCtrl::SetColumnWidth(int column, int width) {
  if (column >= 0 && column < columnCount()) header()->resizeSection(column, std::max(width, 0));
}

int CColumnTreeCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < columnCount() ? header()->sectionSize(column) : 0;
}

int CColumnTreeCtrl::GetColumnAlignment(int column) const {
  return column >= 0 && static_cast<size_t>(column) < alignments_.size() ? alignments_[column] : kAlignLeft;
}

int CColumnTreeCtrl::GetTotalWidth() const {
  int total = 0;
  for (int i = 0; i < columnCount(); ++i) total += header()->sectionSize(i);
  return total;
}

QString CColumnTreeCtrl::GetColumnTitle(int column) const { return headerItem()->text(column); }

int CColumnTreeCtrl::GetColumnImage(int column) const { return column == sortImageColumn_ ? sortImage_ : -1; }

void CColumnTreeCtrl::SetColumnImage(int column, int image) {
  if (image < 0) {
    if (column != sortImageColumn_) return;
    sortImageColumn_ = -1;
    sortImage_ = -1;
    header()->setSortIndicatorShown(false);
    return;
  }
  sortImageColumn_ = column;
  sortImage_ = image == kImageDescending ? kImageDescending : kImageAscending;
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(column, sortImage_ == kImageAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CColumnTreeCtrl::OnHeaderClicked(int column) {
  if (column < 0 || column >= columnCount()) return;
  const bool ascending = GetColumnImage(column) != kImageAscending;
  for (int i = 0; i < columnCount(); ++i) SetColumnImage(i, -1);
  SetColumnImage(column, ascending ? kImageAscending : kImageDescending);
  SortGroupsAndMachines(column, ascending);
}

// The header has already flipped its own indicator by now; OnHeaderClicked decides from the control's state.
void CColumnTreeCtrl::OnSectionClicked(int column) { OnHeaderClicked(column); }

bool CColumnTreeCtrl::SortByColumn(int column, bool ascending, CColumnTreeItem* parent) {
  if (column < 0 || column >= columnCount()) return false;
  if (!parent) parent = GetRootItem();
  if (!parent || parent->GetKind() == CColumnTreeItem::Kind::Machine || parent->GetKind() == CColumnTreeItem::Kind::Row)
    return false;
  sortColumn_ = column;
  parent->sortChildren(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  return true;
}

void CColumnTreeCtrl::SortGroupsAndMachines(int column, bool ascending) {
  CColumnTreeItem* root = GetRootItem();
  if (!SortByColumn(column, ascending, root)) return;
  for (int i = 0; i < root->childCount(); ++i) {
    if (CColumnTreeItem* group = ItemOf(root->child(i)); group && group->GetKind() == CColumnTreeItem::Kind::Group)
      SortByColumn(column, ascending, group);
  }
}

int CColumnTreeCtrl::CompareItems(const QString& a, const QString& b, bool ascending) {
  const qsizetype da = FirstDigit(a);
  const qsizetype db = FirstDigit(b);
  const int noCase = Sign(a.compare(b, Qt::CaseInsensitive));
  int result = noCase;
  if (da >= 0 || db >= 0) {
    const QStringView prefixA = da >= 0 ? QStringView(a).left(da) : QStringView(a);
    const QStringView prefixB = db >= 0 ? QStringView(b).left(db) : QStringView(b);
    if (prefixA == prefixB) {
      const int byValue = CompareNumbers(DigitRun(a, da), DigitRun(b, db));
      if (byValue != 0) result = byValue;
    }
  }
  return ascending ? result : -result;
}

void CColumnTreeCtrl::SetImageList(QList<QIcon> icons) {
  icons_ = std::move(icons);
  viewport()->update();
}

QIcon CColumnTreeCtrl::GetImage(int index) const {
  return index >= 0 && index < icons_.size() ? icons_[index] : QIcon();
}

CColumnTreeItem* CColumnTreeCtrl::NewItem(CColumnTreeItem::Kind kind, const QString& text, int image,
                                          CColumnTreeItem* parent) {
  auto* item = new CColumnTreeItem(this, kind);
  item->texts_.push_back(text);
  item->image_ = image;
  ++itemCount_;
  if (parent) {
    parent->addChild(item);
  } else {
    addTopLevelItem(item);
  }
  return item;
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemFromResource(uint32_t stringId, int image, CColumnTreeItem* parent) {
  return InsertItemWithImage(Str(stringId), image, parent);
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemWithImage(const QString& text, int image, CColumnTreeItem* parent) {
  return NewItem(CColumnTreeItem::Kind::Plain, text, image, parent);
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemWithData(const QString& text, CColumnTreeItem* parent, int32_t userData) {
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Plain, text, 0, parent);
  item->userData_ = userData;
  return item;
}

CColumnTreeItem* CColumnTreeCtrl::InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId,
                                                  int image) {
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Group, name, image, parent);
  item->userData_ = groupId;
  groups_[groupId].push_back(item);
  return item;
}

CColumnTreeItem* CColumnTreeCtrl::InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip,
                                                    const uint8_t mac[6], int image) {
  CColumnTreeItem* item = NewItem(CColumnTreeItem::Kind::Machine, label, image, parent);
  SetMachineKeys(item, ip, mac);
  return item;
}

void CColumnTreeCtrl::SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]) {
  if (!machine || machine->GetKind() != CColumnTreeItem::Kind::Machine) return;
  RemoveKeys(machine);
  machine->ip_ = ip;
  machine->macKey_ = IsMacZero(mac) ? 0 : MacToKey(mac);
  byIp_[ip].push_back(machine);
  if (machine->macKey_ != 0) byMac_[machine->macKey_].push_back(machine);
}

void CColumnTreeCtrl::SetItemImage(CColumnTreeItem* item, int image) {
  if (!item || item->image_ == image) return;
  item->image_ = image;
  item->emitDataChanged();
}

int CColumnTreeCtrl::NextRowSlot(CColumnTreeItem* item) {
  if (!item) return -1;
  item->ringIndex_ = (item->ringIndex_ + 1) % CColumnTreeItem::kRingSize;
  return item->ringIndex_;
}

CColumnTreeItem* CColumnTreeCtrl::SetOrInsertRow(const QString& text, int image, CColumnTreeItem* parent, int n) {
  if (!parent || n < 0 || n >= CColumnTreeItem::kRingSize) return nullptr;
  if (n < parent->childCount()) {
    CColumnTreeItem* row = ItemOf(parent->child(n));
    if (row) row->SetText(0, text);
    return row;
  }
  return NewItem(CColumnTreeItem::Kind::Row, text, image, parent);
}

CColumnTreeItem* CColumnTreeCtrl::GetNthChild(CColumnTreeItem* item, int n) const {
  return item && n >= 0 && n < item->childCount() ? ItemOf(item->child(n)) : nullptr;
}

void CColumnTreeCtrl::SetItemText(CColumnTreeItem* item, int column, const QString& text) {
  if (item) item->SetText(column, text);
}

void CColumnTreeCtrl::SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts) {
  if (item) item->SetTexts(texts);
}

QString CColumnTreeCtrl::GetItemText(const CColumnTreeItem* item, int column) const {
  return item ? item->Text(column) : QString();
}

int32_t CColumnTreeCtrl::GetItemUserData(const CColumnTreeItem* item) const { return item ? item->userData_ : 0; }

void CColumnTreeCtrl::SetItemUserData(CColumnTreeItem* item, int32_t value) {
  if (!item) return;
  if (item->GetKind() == CColumnTreeItem::Kind::Group) {
    RemoveKeys(item);
    item->userData_ = value;
    groups_[value].push_back(item);
  } else {
    item->userData_ = value;
  }
}

CColumnTreeItem* CColumnTreeCtrl::GetRootItem() const { return ItemOf(topLevelItem(0)); }

CColumnTreeItem* CColumnTreeCtrl::ItemOf(QTreeWidgetItem* item) {
  return item && item->type() == CColumnTreeItem::kItemType ? static_cast<CColumnTreeItem*>(item) : nullptr;
}

bool CColumnTreeCtrl::IsGroupOfRoot(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* root = topLevelItem(0);
  return root && item->parent() == root;
}

bool CColumnTreeCtrl::IsMachineOfRoot(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* parent = item->parent();
  return parent && IsGroupOfRoot(parent);
}

template <typename Key>
CColumnTreeItem* CColumnTreeCtrl::FindIn(const Index<Key>& index, Key key, bool machine) const {
  const auto it = index.find(key);
  if (it == index.end()) return nullptr;
  for (CColumnTreeItem* item : it->second) {
    if (machine ? IsMachineOfRoot(item) : IsGroupOfRoot(item)) return item;
  }
  return nullptr;
}

CColumnTreeItem* CColumnTreeCtrl::FindGroupItem(int32_t groupId) const { return FindIn(groups_, groupId, false); }

CColumnTreeItem* CColumnTreeCtrl::FindMachineByIp(uint32_t ip) const { return FindIn(byIp_, ip, true); }

CColumnTreeItem* CColumnTreeCtrl::FindMachineByMac(const uint8_t mac[6]) const {
  return IsMacZero(mac) ? nullptr : FindMachineByMacKey(MacToKey(mac));
}

CColumnTreeItem* CColumnTreeCtrl::FindMachineByMacKey(uint64_t macKey) const {
  return macKey == 0 ? nullptr : FindIn(byMac_, macKey, true);
}

CColumnTreeItem* CColumnTreeCtrl::FindMachine(uint32_t ip, const uint8_t mac[6]) const {
  if (CColumnTreeItem* item = FindMachineByMac(mac)) return item;
  return FindMachineByIp(ip);
}

bool CColumnTreeCtrl::MoveMachineToGroup(const CMachineControl& record, int32_t groupId) {
  return MoveMachineToGroup(record.m_dwIp, record.m_mac, groupId);
}

bool CColumnTreeCtrl::MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId) {
  CColumnTreeItem* machine = FindMachine(ip, mac);
  if (!machine) return false;
  CColumnTreeItem* target = FindGroupItem(groupId);
  if (!target) target = FindGroupItem(0);
  if (machine->parent() == target) return false;
  CColumnTreeItem* moved = NewItem(CColumnTreeItem::Kind::Machine, machine->Text(0), machine->image_, target);
  moved->userData_ = machine->userData_;
  moved->ip_ = machine->ip_;
  moved->macKey_ = machine->macKey_;
  byIp_[moved->ip_].push_back(moved);
  if (moved->macKey_ != 0) byMac_[moved->macKey_].push_back(moved);
  DeleteItem(machine);
  return true;
}

bool CColumnTreeCtrl::ExpandGroup(int32_t groupId) {
  CColumnTreeItem* group = FindGroupItem(groupId);
  if (group) group->setExpanded(true);
  return group != nullptr;
}

void CColumnTreeCtrl::DeleteItem(CColumnTreeItem* item) { delete item; }

void CColumnTreeCtrl::DeleteChildren(CColumnTreeItem* item) {
  if (item) qDeleteAll(item->takeChildren());
}

void CColumnTreeCtrl::DeleteAllItems() {
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  clear();
  groups_.clear();
  byIp_.clear();
  byMac_.clear();
  itemCount_ = 0;
  setUpdatesEnabled(updates);
}

template <typename Key>
static void EraseFrom(std::unordered_map<Key, std::vector<CColumnTreeItem*>>& index, Key key, CColumnTreeItem* item) {
  const auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, item);
  if (it->second.empty()) index.erase(it);
}

void CColumnTreeCtrl::RemoveKeys(CColumnTreeItem* item) {
  switch (item->GetKind()) {
    case CColumnTreeItem::Kind::Group:
      EraseFrom(groups_, item->userData_, item);
      break;
    case CColumnTreeItem::Kind::Machine:
      EraseFrom(byIp_, item->ip_, item);
      if (item->macKey_ != 0) EraseFrom(byMac_, item->macKey_, item);
      break;
    default:
      break;
  }
}

void CColumnTreeCtrl::Unindex(CColumnTreeItem* item) {
  RemoveKeys(item);
  if (itemCount_ > 0) --itemCount_;
}

CColumnTreeItem* CColumnTreeCtrl::RebuildFromStore(const CPolicyStore& store, uint32_t rootStringId) {
  DeleteAllItems();
  CColumnTreeItem* root = InsertItemFromResource(rootStringId, 0);
  std::unordered_map<const CRule*, CColumnTreeItem*> groupOfRule;
  const int32_t groups = static_cast<int32_t>(std::min<size_t>(store.GetGroupCount(), CPolicyStore::kGroupCount - 1));
  for (int32_t index = 0; index < groups; ++index) {
    const CMachineGroup* group = store.GetGroupRule(index);
    if (!group || group->m_nUsed != 1) continue;
    groupOfRule[group] = InsertGroupItem(QString::fromStdU16String(FromAnsi(group->GetName())), root, index, 1);
  }
  CPolicyStore::MachinePosition position;
  store.GetFirstMachinePosition(position);
  while (const CMachineItem* record = store.GetNextMachine(position)) {
    if (record->m_nDeleted != 0 || record->m_nRetired != 0) continue;
    const auto it = groupOfRule.find(record->m_pGroupRule);
    if (it != groupOfRule.end()) InsertMachineItem(MachineLabel(*record), it->second, record->m_dwIp, record->m_mac, 0);
  }
  ExpandGroup(0);
  root->setExpanded(true);
  return root;
}

QString CColumnTreeCtrl::MachineLabel(const CMachineControl& record) {
  std::u16string mac;
  MacToString(record.m_mac, mac);
  return FormatMarkers(
      Str(230),
      {QString::fromStdU16String(IpToWide(record.m_dwIp)), QString::fromStdU16String(FromAnsi(record.GetMachineName())),
       QString::fromStdU16String(FromAnsi(record.GetMarkName())), QString::fromStdU16String(mac)});
}
