// The print of a list page, which its print preview shows and prints: the columns across the page in proportion
// to the list's widths, the headings at the top of every page and as many rows as fit below them, each text cut
// to its column.
#pragma once

#include <QRectF>

#include <span>
#include <vector>

class QAbstractItemModel;
class QFontMetricsF;
class QPainter;
class QPrinter;

struct PrintLayout {
  QRectF area;               // the printable part of a page
  std::vector<qreal> edges;  // the columns' left edges, then the last one's right edge
  qreal rowHeight = 0;
  int rowsPerPage = 1;  // below the headings
  int pages = 1;        // an empty page prints its headings
};

// widths are the list's column widths.
PrintLayout LayOutPrint(const QAbstractItemModel& page, std::span<const int> widths, const QRectF& area,
                        const QFontMetricsF& metrics);
// Page pageIndex (from 0) of the layout, with painter's font.
void PaintPrintPage(QPainter& painter, const QAbstractItemModel& page, const PrintLayout& layout, int pageIndex);
// Every page on printer, in order.
void PrintPage(QPrinter& printer, const QAbstractItemModel& page, std::span<const int> widths);
