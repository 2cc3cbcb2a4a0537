/*
 * Builds table lists from column descriptions and sorts their rows by hand. SortReportRows takes
 * the items out of the table, orders whole rows in memory and puts the same items back, so cell
 * data and selection travel with the row.
 */
#include "console/controls/ReportList.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>
#include <vector>

#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/Str.h"

namespace {

// A horizontal dialog unit is a quarter of the font's average character width.
int DialogUnitsToPixels(const QWidget* widget, int units) {
  // Multiplied before dividing to keep the fraction: an average width of 6 and 50 units give 300 /
  // 4 = 75 pixels.
  return QFontMetrics(widget->font()).averageCharWidth() * units / 4;
}

}  // namespace

CEditListCtrl* MakeReportList(QWidget* parent, int id, std::span<const ReportColumn> columns) {
  auto* list = new CEditListCtrl(parent);
  SetControlId(list, id);
  list->setShowGrid(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setColumnCount(static_cast<int>(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    const int column = static_cast<int>(i);
    list->setHorizontalHeaderItem(column, new QTableWidgetItem(Str(columns[i].headerId)));
    list->setColumnWidth(column, DialogUnitsToPixels(list, columns[i].width));
  }
  return list;
}

void SortReportRows(CEditListCtrl& list, int column, bool ascending, int numericColumn) {
  struct Row {
    std::vector<QTableWidgetItem*> cells;
    bool selected;
  };
  std::vector<Row> rows;
  for (int row = 0; row < list.rowCount(); ++row) {
    // A cell out of the list no longer knows whether it was selected.
    Row taken{{}, list.selectionModel()->isRowSelected(row)};
    for (int c = 0; c < list.columnCount(); ++c) {
      QTableWidgetItem* cell = list.takeItem(row, c);
      // takeItem hands over ownership and returns null for an unset cell; a blank item lets the
      // comparison read each cell.
      taken.cells.push_back(cell ? cell : new QTableWidgetItem);
    }
    rows.push_back(std::move(taken));
  }
  auto less = [&](const Row& a, const Row& b) {
    const QTableWidgetItem* x = a.cells[column];
    const QTableWidgetItem* y = b.cells[column];
    // By value 9 comes before 10, while as text 10 would come first; text that is no number counts
    // as 0.
    if (column == numericColumn) return x->data(Qt::DisplayRole).toLongLong() < y->data(Qt::DisplayRole).toLongLong();
    return QString::compare(x->text(), y->text(), Qt::CaseInsensitive) < 0;
  };
  // Descending swaps the arguments instead of negating the result, so equal rows still compare as
  // equal and keep their order.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Row& a, const Row& b) { return ascending ? less(a, b) : less(b, a); });
  list.clearSelection();
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int c = 0; c < list.columnCount(); ++c) {
      list.setItem(row, c, rows[row].cells[c]);
      // Set only after setItem, since the selection belongs to the table and not to a loose item.
      rows[row].cells[c]->setSelected(rows[row].selected);
    }
  }
  list.horizontalHeader()->setSortIndicatorShown(true);
  list.horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
