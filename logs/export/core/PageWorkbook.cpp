#include "logs/export/core/PageWorkbook.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <optional>
#include <string>

#include "common/AtomicFile.h"
#include "logs/export/core/ExportFile.h"

namespace {

// Excel keeps at most this many characters in a cell.
constexpr qsizetype kMaxCellText = 32767;

bool WriteCell(lxw_worksheet* sheet, int row, int column, const QString& text) {
  if (text.isEmpty()) return true;
  const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
  return worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), utf8.constData(),
                                nullptr) == LXW_NO_ERROR;
}

}  // namespace

bool WritePageWorkbook(const QAbstractItemModel& page, const QString& path) {
  // The library writes its own file; it is made in a folder of our own and then saved over the target whole.
  QTemporaryDir folder;
  if (!folder.isValid()) return false;
  const QString madePath = folder.filePath(QStringLiteral("page.xlsx"));
  const QByteArray made = QFile::encodeName(madePath);
  QByteArray scratch = QFile::encodeName(folder.path());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
  options.tmpdir = scratch.data();
  lxw_workbook* workbook = workbook_new_opt(made.constData(), &options);
  if (!workbook) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "第1页");
  bool ok = sheet != nullptr;
  const int columns = page.columnCount();
  for (int column = 0; ok && column < columns; ++column)
    ok = WriteCell(sheet, 0, column, page.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  for (int row = 0; ok && row < page.rowCount(); ++row)
    for (int column = 0; ok && column < columns; ++column)
      ok = WriteCell(sheet, row + 1, column, page.index(row, column).data(Qt::DisplayRole).toString());
  // The workbook is freed whether or not it could be written.
  ok = workbook_close(workbook) == LXW_NO_ERROR && ok;
  if (!ok) return false;
  const std::optional<std::string> bytes = ReadWholeFile(made.toStdString());
  return bytes && SaveExportFile(path, *bytes);
}
