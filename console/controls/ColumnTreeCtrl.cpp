/*
 * Implements a tree view with columns over CColumnTreeModel: the item calls go on to the model,
 * while the view keeps the header, the sort arrow and the timing of repaints. The model reports
 * pending updates, a single-shot timer gathers them and FlushUpdates then releases them. Between
 * BeginRowChanges and EndRowChanges, dataChanged signals are normally dropped and RowsChanged asks
 * for one viewport repaint if a changed row is on show. A header click sorts the root's children
 * and the children of its groups.
 */
#include "console/controls/ColumnTreeCtrl.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "common/MachineControl.h"
#include "common/TextHelpers.h"
#include "console/controls/Str.h"

namespace {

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
    // The base call comes first because it fills in the text, font and alignment that are tested
    // below.
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->displayAlignment & Qt::AlignLeft || option->text.isEmpty()) return;
    const QWidget* widget = option->widget;
    if (!widget) return;
    const QRect room = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    // With 60 pixels of room and a margin of 3, a text wider than 54 moves to the left edge.
    if (option->fontMetrics.horizontalAdvance(option->text) > room.width() - 2 * TextMargin(widget)) {
      // Only the horizontal bits are replaced, so the vertical alignment stays.
      option->displayAlignment = (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    }
  }
};

}  // namespace

CColumnTreeCtrl::CColumnTreeCtrl(QWidget* parent) : QTreeView(parent), m_model(new CColumnTreeModel(nullptr, this)) {
  m_model->SetView(this);
  setModel(m_model);
  setRootIsDecorated(true);
  // Spares Qt measuring each row, and RowsChanged relies on it when it takes one row's height for
  // all.
  setUniformRowHeights(true);
  setSortingEnabled(false);  // header clicks sort groups and machines only (OnHeaderClicked)
  // Without eliding, a text that is too wide is simply cut at the cell's edge, which is what
  // CellDelegate arranges for.
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The view does not take ownership of its delegate; the parent given here is what deletes it.
  setItemDelegate(new CellDelegate(this));
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
  QHeaderView* head = header();
  head->setMinimumSectionSize(1);
  head->setStretchLastSection(false);
  head->setSectionsMovable(false);
  // sectionClicked comes only from clickable sections, and sorting depends on that signal.
  head->setSectionsClickable(true);
  head->setSectionResizeMode(QHeaderView::Interactive);
  connect(head, &QHeaderView::sectionClicked, this, &CColumnTreeCtrl::OnSectionClicked);
  // Changes wait for one repaint at most every kRepaintMs.
  m_repaint.setSingleShot(true);
  m_repaint.setInterval(kRepaintMs);
  m_repaint.callOnTimeout(m_model, &CColumnTreeModel::FlushUpdates);
  connect(m_model, &CColumnTreeModel::updatesPending, this, [this] {
    // A running timer is left alone. Restarting it on each change would let a steady stream of
    // changes put off the repaint for ever.
    if (!m_repaint.isActive()) m_repaint.start();
  });
}

// The model is a child object, so it is deleted only after this class's members and the QTreeView
// part are gone. It is detached here so that it keeps no pointer to a view being torn down.
CColumnTreeCtrl::~CColumnTreeCtrl() {
  m_repaint.stop();
  m_model->SetView(nullptr);
}

void CColumnTreeCtrl::SetMachineRows(std::shared_ptr<CMachineRows> machines) {
  m_model->SetMachineRows(std::move(machines));
}

// Returns the index really used: with 3 columns, an index of 9 becomes 3. A width of -1 takes the
// header's default, other negative widths count as 0, and the rest are design pixels scaled to the
// font.
int CColumnTreeCtrl::InsertColumn(int index, uint32_t titleStringId, int alignment, int width) {
  const int count = m_model->ColumnCount();
  index = std::clamp(index, 0, count);
  m_model->InsertColumn(index, Str(titleStringId), alignment);
  // The header has a section to resize only once the model has inserted the column.
  header()->resizeSection(index,
                          width == -1 ? header()->defaultSectionSize() : ScaledWidth(std::max(width, 0), font()));
  // The first column starts with the ascending arrow; this draws the arrow and sorts nothing.
  if (count == 0) SetColumnImage(index, kImageAscending);
  return index;
}

int CColumnTreeCtrl::ScaledWidth(int designPixels, const QFont& font) {
  // Column widths are given for the interface's 6-pixel digit font.
  const double digit = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / 10.0;
  // With digits 8 pixels wide, a design width of 90 becomes 120.
  return static_cast<int>(std::lround(designPixels * digit / 6.0));
}

// Lets the style lay out an imaginary cell to learn where the text starts behind its icon, then
// adds the tree's indentation. With an indentation of 20, decorated roots, depth 1, text starting
// at 22, a text of 100 and a margin of 3, the result is 40 + 22 + 100 + 6 = 168.
int CColumnTreeCtrl::LabelWidthAtDepth(const QString& text, int depth) const {
  QStyleOptionViewItem option;
  option.initFrom(this);
  option.widget = this;
  option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  option.text = text;
  const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  option.decorationSize = iconSize().isValid() ? iconSize() : QSize(icon, icon);
  // The cell is far wider than a label needs, so that the style has no cause to squeeze the text's
  // place.
  option.rect = QRect(0, 0, 10000, option.fontMetrics.height() + 4);
  const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  const int indent = indentation() * (depth + (rootIsDecorated() ? 1 : 0));
  return indent + room.left() + fontMetrics().horizontalAdvance(text) + 2 * TextMargin(this);
}

// Takes real pixels, unlike InsertColumn, so a width read with GetColumnWidth can be set again
// unchanged.
void CColumnTreeCtrl::SetColumnWidth(int column, int width) {
  if (column >= 0 && column < GetColumnCount()) header()->resizeSection(column, std::max(width, 0));
}

int CColumnTreeCtrl::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? header()->sectionSize(column) : 0;
}

int CColumnTreeCtrl::GetColumnAlignment(int column) const { return m_model->ColumnAlignment(column); }

int CColumnTreeCtrl::GetTotalWidth() const {
  int total = 0;
  for (int i = 0; i < GetColumnCount(); ++i) total += header()->sectionSize(i);
  return total;
}

QString CColumnTreeCtrl::GetColumnTitle(int column) const { return m_model->ColumnTitle(column); }

int CColumnTreeCtrl::GetColumnImage(int column) const { return column == m_sortImageColumn ? m_sortImage : -1; }

// At most one column holds the arrow. A negative image clears it only if this column holds it; an
// image other than kImageDescending counts as ascending, and setting one takes the arrow from its
// former column.
void CColumnTreeCtrl::SetColumnImage(int column, int image) {
  if (image < 0) {
    if (column != m_sortImageColumn) return;
    m_sortImageColumn = -1;
    m_sortImage = -1;
    header()->setSortIndicatorShown(false);
    return;
  }
  m_sortImageColumn = column;
  m_sortImage = image == kImageDescending ? kImageDescending : kImageAscending;
  header()->setSortIndicatorShown(true);
  // This only draws the arrow: Qt ties the indicator to sorting only while the view's own sorting
  // is enabled.
  header()->setSortIndicator(column, m_sortImage == kImageAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CColumnTreeCtrl::OnHeaderClicked(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  // Must be read before the loop clears the arrows. A column showing the ascending arrow turns
  // descending; one showing descending or no arrow turns ascending.
  const bool ascending = GetColumnImage(column) != kImageAscending;
  for (int i = 0; i < GetColumnCount(); ++i) SetColumnImage(i, -1);
  SetColumnImage(column, ascending ? kImageAscending : kImageDescending);
  SortGroupsAndMachines(column, ascending);
}

// The header has already flipped its own indicator by now; OnHeaderClicked decides from the control's state.
void CColumnTreeCtrl::OnSectionClicked(int column) { OnHeaderClicked(column); }

// Sorts the children of one parent, the root if none is given. Machines and rows are refused as
// parents, so a machine's own rows keep their order.
bool CColumnTreeCtrl::SortByColumn(int column, bool ascending, CColumnTreeItem* parent) {
  if (column < 0 || column >= GetColumnCount()) return false;
  if (!parent) parent = GetRootItem();
  if (!parent || parent->GetKind() == CColumnTreeItem::Kind::Machine || parent->GetKind() == CColumnTreeItem::Kind::Row)
    return false;
  m_model->SortChildren(parent, column, ascending);
  return true;
}

void CColumnTreeCtrl::SortGroupsAndMachines(int column, bool ascending) {
  CColumnTreeItem* root = GetRootItem();
  // False also stands for a missing root, so the loop below may use root without a check of its
  // own.
  if (!SortByColumn(column, ascending, root)) return;
  for (int i = 0; i < root->childCount(); ++i) {
    if (CColumnTreeItem* group = root->child(i); group->GetKind() == CColumnTreeItem::Kind::Group)
      SortByColumn(column, ascending, group);
  }
}

void CColumnTreeCtrl::SetImageList(QList<QIcon> icons) {
  m_model->SetImageList(std::move(icons));
  viewport()->update();
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemFromResource(uint32_t stringId, int image, CColumnTreeItem* parent) {
  return InsertItemWithImage(Str(stringId), image, parent);
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemWithImage(const QString& text, int image, CColumnTreeItem* parent) {
  return m_model->InsertItem(text, image, parent);
}

CColumnTreeItem* CColumnTreeCtrl::InsertItemWithData(const QString& text, CColumnTreeItem* parent, int32_t userData) {
  return m_model->InsertItem(text, 0, parent, userData);
}

CColumnTreeItem* CColumnTreeCtrl::InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId,
                                                  int image) {
  return m_model->InsertGroupItem(name, parent, groupId, image);
}

CColumnTreeItem* CColumnTreeCtrl::InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip,
                                                    const uint8_t mac[6], int image, int position) {
  return m_model->InsertMachineItem(label, parent, ip, mac, image, position);
}

CColumnTreeItem* CColumnTreeCtrl::InsertMachineItem(const CMachineControl& record, CColumnTreeItem* parent, int image) {
  return m_model->InsertMachineItem(record, parent, image);
}

void CColumnTreeCtrl::SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]) {
  m_model->SetMachineKeys(machine, ip, mac);
}

void CColumnTreeCtrl::UpdateMachine(CColumnTreeItem* machine, const CMachineControl& record) {
  m_model->UpdateMachine(machine, record);
}

void CColumnTreeCtrl::SetItemImage(CColumnTreeItem* item, int image) { m_model->SetItemImage(item, image); }

CColumnTreeItem* CColumnTreeCtrl::SetOrInsertRow(const QString& text, int image, CColumnTreeItem* parent, int n) {
  return m_model->SetOrInsertRow(text.toStdU16String(), image, parent, n);
}

CColumnTreeItem* CColumnTreeCtrl::GetNthChild(CColumnTreeItem* item, int n) const {
  return item ? item->child(n) : nullptr;
}

void CColumnTreeCtrl::SetItemText(CColumnTreeItem* item, int column, const QString& text) {
  m_model->SetItemText(item, column, text.toStdU16String());
}

void CColumnTreeCtrl::SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts) {
  m_model->SetItemTexts(item, texts);
}

QString CColumnTreeCtrl::GetItemText(const CColumnTreeItem* item, int column) const {
  return item ? item->Text(column) : QString();
}

int32_t CColumnTreeCtrl::GetItemUserData(const CColumnTreeItem* item) const { return item ? item->GetUserData() : 0; }

void CColumnTreeCtrl::SetItemUserData(CColumnTreeItem* item, int32_t value) { m_model->SetItemUserData(item, value); }

CColumnTreeItem* CColumnTreeCtrl::itemAt(const QPoint& point) const { return itemFromIndex(indexAt(point)); }

CColumnTreeItem* CColumnTreeCtrl::currentItem() const { return itemFromIndex(currentIndex()); }

void CColumnTreeCtrl::setCurrentItem(CColumnTreeItem* item) { setCurrentIndex(m_model->IndexOf(item)); }

QModelIndex CColumnTreeCtrl::indexFromItem(const CColumnTreeItem* item, int column) const {
  return m_model->IndexOf(item, column);
}

QRect CColumnTreeCtrl::visualItemRect(const CColumnTreeItem* item) const {
  if (!item) return {};
  // Across all the columns the header shows.
  const QModelIndex base = indexFromItem(item);
  // logicalIndexAt takes viewport positions and adds the scroll offset itself. Scrolled by 50 with
  // a header 400 long, the positions are -50 and 349, the first and last pixels of the whole
  // header, so columns scrolled out of view count too.
  const int first = header()->logicalIndexAt(-header()->offset());
  const int last = header()->logicalIndexAt(header()->length() - header()->offset() - 1);
  return visualRect(base.siblingAtColumn(first)) | visualRect(base.siblingAtColumn(last));
}

void CColumnTreeCtrl::scrollToItem(const CColumnTreeItem* item) {
  if (item) scrollTo(indexFromItem(item));
}

void CColumnTreeCtrl::editItem(CColumnTreeItem* item, int column) {
  if (item) edit(indexFromItem(item, column));
}

void CColumnTreeCtrl::SetDropHighlight(CColumnTreeItem* item) {
  m_model->SetHighlightedItem(item, palette().brush(QPalette::Highlight));
  // Flushed at once, not left to the timer, so that the highlight keeps up with the drag.
  m_model->FlushUpdates();
}

// An all-zero address is answered with null and not looked up.
CColumnTreeItem* CColumnTreeCtrl::FindMachineByMac(const uint8_t mac[6]) const {
  return IsMacZero(mac) ? nullptr : m_model->FindMachineByMacKey(MacToKey(mac));
}

bool CColumnTreeCtrl::MoveMachineToGroup(const CMachineControl& record, int32_t groupId) {
  return MoveMachineToGroup(record.m_dwIp, record.m_mac, groupId);
}

bool CColumnTreeCtrl::MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId) {
  return m_model->MoveMachineToGroup(ip, mac, groupId);
}

// True means that the group was found, whether or not it was already expanded.
bool CColumnTreeCtrl::ExpandGroup(int32_t groupId) {
  CColumnTreeItem* group = FindGroupItem(groupId);
  if (group) group->setExpanded(true);
  return group != nullptr;
}

void CColumnTreeCtrl::ReorderChildren(CColumnTreeItem* parent, const std::vector<CColumnTreeItem*>& order) {
  m_model->ReorderChildren(parent, order);
}

CColumnTreeItem* CColumnTreeCtrl::RebuildFromStore(const CPolicyStore& store, uint32_t rootStringId,
                                                   const CColumnTreeModel::RebuildStyle& style) {
  return m_model->RebuildFromStore(store, Str(rootStringId), style);
}

QString CColumnTreeCtrl::MachineLabel(const CMachineControl& record) {
  return QString::fromStdU16String(CMachineRows::FormatLabel(record));
}

// Looks at the ancestors only: a collapsed item under expanded parents is still laid out, while a
// row below a collapsed machine is not. A top-level index has no ancestors to check and gives
// true.
bool CColumnTreeCtrl::InLayout(const QModelIndex& index) const {
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
    if (!isExpanded(above)) return false;
  }
  return true;
}

void CColumnTreeCtrl::rowsInserted(const QModelIndex& parent, int start, int end) {
  // QTreeView would search its layout for a parent it does not lay out, and find nothing.
  if (parent.isValid() && !InLayout(parent)) {
    // The general view's handling must still run, as it also tells accessibility tools of the new
    // rows.
    QAbstractItemView::rowsInserted(parent, start, end);
    return;
  }
  QTreeView::rowsInserted(parent, start, end);
}

// Inside the row bracket the signal is dropped and RowsChanged sees to the repaint. With
// accessibility active the roles swap: RowsChanged returns at once and the signals take Qt's full
// path. Signal only row changes inside the bracket, since another item's change would be dropped
// too.
void CColumnTreeCtrl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // Rows have no children, no editors and one height: a repaint is all they need (RowsChanged).
  if (m_rowChanges && !QAccessible::isActive()) return;
  // Items the tree does not lay out are not painted: nothing to search for or repaint.
  if (topLeft.isValid() && !InLayout(topLeft)) return;
  QTreeView::dataChanged(topLeft, bottomRight, roles);
}

// Pair each call with EndRowChanges. The bracket is a flag, not a count, so with nested pairs the
// first end closes it.
void CColumnTreeCtrl::BeginRowChanges() {
  m_rowChanges = true;
  // Scrolling, expanding or sorting may have changed the lines on show since the last batch.
  // RowsChanged lists them again when it first needs them.
  m_rowsOnShowKnown = false;
}

void CColumnTreeCtrl::RowsChanged(const CColumnTreeItem* parent, int first, int last) {
  // One repaint asked for shows every row that changes until it happens.
  if (m_repaintAsked || QAccessible::isActive() || !viewport()->isVisible()) return;
  if (!m_rowsOnShowKnown) {
    // A look at the lines on show, never a search of the layout (which grows with the machines shown).
    m_rowsOnShow.clear();
    const QModelIndex top = indexAt(QPoint(0, 0));
    // Steps of half a row let no whole line fall between two looks: rows 20 high are probed at 0,
    // 10, 20 and so on. The minimum of 1 keeps the loop moving.
    const int step = top.isValid() ? std::max(1, indexRowSizeHint(top) / 2) : 0;
    QModelIndex previous;
    for (int y = 0; step > 0 && y < viewport()->height(); y += step) {
      const QModelIndex index = indexAt(QPoint(0, y));
      // Below the last item there is nothing more to find.
      if (!index.isValid()) break;
      // Half steps usually meet the same line twice, and it is listed once.
      if (index == previous) continue;
      previous = index;
      if (const CColumnTreeItem* item = itemFromIndex(index)) m_rowsOnShow.emplace_back(item->parent(), index.row());
    }
    // Set even if the list is empty, so an empty tree is not probed again for each change in the
    // batch.
    m_rowsOnShowKnown = true;
  }
  for (const auto& [shownParent, row] : m_rowsOnShow) {
    if (shownParent == parent && row >= first && row <= last) {
      viewport()->update();
      // With updates disabled Qt ignores the request and no paint event follows to clear the flag.
      // Setting it then would hold back later requests.
      m_repaintAsked = viewport()->updatesEnabled();
      return;
    }
  }
}

void CColumnTreeCtrl::EndRowChanges() { m_rowChanges = false; }

void CColumnTreeCtrl::paintEvent(QPaintEvent* event) {
  // Cleared before painting, so a change arriving from here on can ask for another repaint.
  m_repaintAsked = false;
  QTreeView::paintEvent(event);
}
