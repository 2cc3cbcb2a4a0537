#include "logs/export/PageExportCommands.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>

#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/InterfaceFileDialog.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/controls/core/NameFilter.h"
#include "logs/export/PagePrint.h"
#include "logs/export/core/ExportFile.h"
#include "logs/export/core/PageCopy.h"
#include "logs/export/core/PageText.h"
#include "logs/export/core/PageWorkbook.h"
#include "res/StringTable.h"
#include "res/ids/LogExportIds.h"

namespace {

QString Filter(uint32_t id) { return QString::fromStdU16String(QtNameFilter(LoadStr(id))); }

QString WithPath(uint32_t id, const QString& path) {
  return QString::fromStdU16String(FormatText(LoadStr(id), {path.toStdU16String()}));
}

void Report(QWidget* parent, bool written, uint32_t done, const QString& path) {
  if (written) {
    ShowMessageBox(parent, {WithPath(done, path), QString(), BoxButtons::Ok, QMessageBox::Information});
  } else {
    ShowMessageBox(parent, WithPath(ids::IDS_EXPORT_WRITE_FAILED, path));
  }
}

std::vector<int> ColumnWidths(const QTableView& list) {
  std::vector<int> widths;
  for (int column = 0; column < list.model()->columnCount(); ++column)
    widths.push_back(list.horizontalHeader()->sectionSize(column));
  return widths;
}

}  // namespace

QString ExportTimeText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")); }

void SavePageAsText(QWidget* parent, const QTableView& list, const TextExportOptions& options) {
  const QString path = AskSavePath(parent, options.proposed, Filter(options.filter), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  Report(parent, SaveExportFile(path, PageText(*list.model(), options.formats)), options.done, path);
}

void SavePageAsWorkbook(QWidget* parent, const QTableView& list, const QString& folder) {
  const QString name = ExportTimeText() + QStringLiteral("log.xlsx");
  const QString proposed = folder.isEmpty() ? name : folder + u'/' + name;
  const QString path = AskSavePath(parent, proposed, Filter(ids::IDS_EXCEL_FILTER), QStringLiteral("xlsx"));
  if (path.isEmpty()) return;
  Report(parent, WritePageWorkbook(*list.model(), path), ids::IDS_EXCEL_SAVED, path);
}

void PreviewPage(QWidget* parent, const QTableView& list) {
  QPrinter printer;
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintPreviewDialog preview(&printer, parent);
  const CPageCopy page(*list.model());
  const std::vector<int> widths = ColumnWidths(list);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&page, &widths](QPrinter* target) { PrintPage(*target, page, widths); });
  OpenMaximized(&preview);
  // A page as wide as the window: a whole landscape page in view would be too small to read.
  if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) widget->fitToWidth();
  preview.exec();
}
