#include "console/controls/EditListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "console/controls/ControlId.h"
#include "res/ids/ControlsIds.h"

namespace {
constexpr int kViewerLeftInset = 4;
constexpr int kViewerRightInset = 3;
constexpr int kGrowthSlack = 5;

bool IsViewerKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
         key->key() == Qt::Key_Delete || (key->modifiers() & Qt::ControlModifier);
}
}  // namespace

// --- CInPlaceEdit ----------------------------------------------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(CEditListCtrl* list, int row, int column, const QString& text)
    : QLineEdit(list->viewport()), list_(list), row_(row), column_(column) {
  SetControlId(this, ids::IDC_INPLACE_EDIT);
  setAttribute(Qt::WA_DeleteOnClose);
  setReadOnly(true);
  setFont(list->font());
  setText(text);
}

// Enter, Delete, Escape and Ctrl keys belong to the viewer, never to the dialog's buttons or shortcuts.
bool CInPlaceEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && IsViewerKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      cancelled_ = true;
      list_->setFocus();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      list_->setFocus();
      event->accept();
      return;
    default:
      break;
  }
  // Grow to the right while the text is wider than the viewer, up to the list's right edge.
  const int needed = QFontMetrics(list_->font()).horizontalAdvance(text()) + kGrowthSlack;
  if (needed > width()) {
    const int limit = list_->viewport()->width() - x();
    resize(std::min(needed, std::max(width(), limit)), height());
  }
  QLineEdit::keyPressEvent(event);
  if (IsViewerKey(event)) event->accept();
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A closing dialog takes the viewer with it unreported: the dialog that would hear the end is going.
  End(!window()->isHidden());
}

void CInPlaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  CEditListCtrl* list = list_;
  const QModelIndex cell = list->model()->index(row_, column_);
  list->setFocus();
  emit list->doubleClicked(cell);
}

void CInPlaceEdit::End(bool report) {
  if (ended_) return;
  ended_ = true;
  if (report) emit list_->EndLabelEdit(row_, column_, cancelled_, cancelled_ ? QString() : text());
  hide();
  deleteLater();
}

// --- CEditListCtrl ---------------------------------------------------------------------------------------------

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(0);  // the dialogs' widths stand, however narrow
}

CEditListCtrl::~CEditListCtrl() {
  // Ended here, while this is still the list: once the base classes take the children down, a focus change
  // would report to a half-destroyed list.
  if (viewer_) {
    viewer_->End(false);
    delete viewer_.data();
  }
}

int CEditListCtrl::HitTestEx(const QPoint& point, int* column) const {
  const QModelIndex index = indexAt(point);
  if (column) *column = index.isValid() ? index.column() : -1;
  return index.isValid() ? index.row() : -1;
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
  QTableWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) return;
  int column = -1;
  const int row = HitTestEx(event->position().toPoint(), &column);
  if (row < 0 || column <= 0) return;
  EditSubLabel(row, column);
}

CInPlaceEdit* CEditListCtrl::EditSubLabel(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  if (columnWidth(column) < kMinViewerWidth) return nullptr;
  if (viewer_) viewer_->End();
  const QModelIndex index = model()->index(row, column);
  scrollTo(index);
  const QRect cell = visualRect(index);
  if (!cell.isValid()) return nullptr;

  const int left = cell.left() + kViewerLeftInset;
  const int right = std::min(left + columnWidth(column) - kViewerRightInset, viewport()->width());
  if (right <= left) return nullptr;
  const QTableWidgetItem* headerCell = horizontalHeaderItem(column);
  Qt::Alignment alignment =
      headerCell ? Qt::Alignment(headerCell->textAlignment()) & Qt::AlignHorizontal_Mask : Qt::Alignment();
  if (!alignment) alignment = Qt::AlignLeft;

  const QTableWidgetItem* cellItem = item(row, column);
  auto* viewer = new CInPlaceEdit(this, row, column, cellItem ? cellItem->text() : QString());
  viewer->setAlignment(alignment | Qt::AlignVCenter);
  viewer->setGeometry(left, cell.top(), right - left, cell.height());
  viewer->show();
  viewer->setFocus();
  viewer->selectAll();
  viewer_ = viewer;
  return viewer;
}

// Scrolling first takes the focus back to the list, which ends a viewer.
void CEditListCtrl::scrollContentsBy(int dx, int dy) {
  if (viewer_ && viewer_->hasFocus()) setFocus();
  QTableWidget::scrollContentsBy(dx, dy);
}
