// The workbook export of a list page: an .xlsx file of one sheet, "第1页", with the list's headings in row 1 and
// the text of row r, column c (both from 0) in cell (r + 2, c + 1), every cell as text.
#pragma once

#include <QString>

class QAbstractItemModel;

// False when the workbook cannot be made or written to path.
bool WritePageWorkbook(const QAbstractItemModel& page, const QString& path);
