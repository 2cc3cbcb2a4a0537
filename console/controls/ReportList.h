// The report lists of the administration dialogs and the account picker: a list made with its columns, and the
// sort by a column's click that keeps each row's cells and selection together.
#pragma once

#include <cstdint>
#include <span>

class CEditListCtrl;
class QWidget;

// A column of a report list: its string-table header and its width in dialog units.
struct ReportColumn {
  uint32_t headerId;
  int width;
};

// A report list with grid lines, whole rows selected (several with Ctrl and Shift), nothing editable in place,
// and the columns given.
CEditListCtrl* MakeReportList(QWidget* parent, int id, std::span<const ReportColumn> columns);

// Sorts the rows by column: numbers by their value for the numeric column, other texts ignoring case; rows
// that compare equal keep their order. The header shows the order.
void SortReportRows(CEditListCtrl& list, int column, bool ascending, int numericColumn = 0);
