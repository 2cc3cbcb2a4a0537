// The export commands of a list page, as the record viewers and the flux window run them: the text file and the
// workbook behind a save-file dialog, each ending with its done message or with an error that names the file it
// could not write, and the print preview, from which the page prints.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

class QTableView;
class QWidget;

// What the text file of a page is made of and how its save dialog and done message read.
struct TextExportOptions {
  std::vector<std::u16string_view> formats;  // one per column
  uint32_t filter = 0;                       // string id of the save dialog's filter, "name|*.txt||"
  QString proposed;                          // the file name the dialog proposes
  uint32_t done = 0;                         // string id of the done message, "...%s" with the path
};

// "%04d%02d%02d%02d%02d%02d" of the local time, which the proposed names begin or end with.
QString ExportTimeText();

void SavePageAsText(QWidget* parent, const QTableView& list, const TextExportOptions& options);
// The save dialog proposes folder/<time>log.xlsx.
void SavePageAsWorkbook(QWidget* parent, const QTableView& list, const QString& folder);
// The print preview of the page shown (commands 1053 and 1111).
void PreviewPage(QWidget* parent, const QTableView& list);
