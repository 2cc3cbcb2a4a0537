// The print of a list page, which its print preview shows and prints: the headings at the top of every page and
// as many rows as fit below them. Every text is printed whole: the columns take the width their texts need;
// when the page is narrower than that, the font is made smaller (down to three quarters) and the widest columns
// share what is left and wrap their texts onto more lines. Every text is drawn in one font for Latin and Chinese
// (Noto Sans CJK SC where it is installed), so that all texts of a line stand on one baseline, in the preview
// too. A column 1 pixel wide or less in the list is hidden and not printed.
#pragma once

#include <QFont>
#include <QRectF>
#include <QStringList>

#include <span>
#include <vector>

class QAbstractItemModel;
class QPaintDevice;
class QPainter;
class QPrinter;

struct PrintLayout {
  QFont font;                // the font the texts were measured with
  QRectF area;               // the printable part of a page
  std::vector<qreal> edges;  // the columns' left edges, then the last one's right edge; a hidden one is 0 wide
  qreal naturalWidth = 0;    // what the columns would need without wrapping
  qreal padding = 0;         // between a cell's text and its left and right lines
  qreal lineHeight = 0;
  qreal ascent = 0;
  // The lines of each cell: the headings, then the rows.
  std::vector<QStringList> headings;
  std::vector<std::vector<QStringList>> rows;
  std::vector<int> firstRows{0};  // the first row of each page; an empty page prints its headings
  int pages = 1;
};

// widths are the list's column widths; texts are measured and wrapped on device in the print's font, of the size
// and style of font.
PrintLayout LayOutPrint(const QAbstractItemModel& page, std::span<const int> widths, const QRectF& area,
                        const QFont& font, QPaintDevice* device);
// The height of a row of lines lines.
qreal PrintRowHeight(const PrintLayout& layout, qsizetype lines);
// Page pageIndex (from 0) of the layout, in the layout's font.
void PaintPrintPage(QPainter& painter, const PrintLayout& layout, int pageIndex);
// Every page on printer, in order.
void PrintPage(QPrinter& printer, const QAbstractItemModel& page, std::span<const int> widths);
