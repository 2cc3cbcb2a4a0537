#include "logs/export/PagePrint.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr qreal kPaddingEms = 0.25;  // between a cell's text and its lines

}  // namespace

PrintLayout LayOutPrint(const QAbstractItemModel& page, std::span<const int> widths, const QRectF& area,
                        const QFontMetricsF& metrics) {
  PrintLayout layout;
  layout.area = area;
  const int columns = page.columnCount();
  double total = 0;
  for (int column = 0; column < columns; ++column)
    total += column < static_cast<int>(widths.size()) ? std::max(widths[static_cast<size_t>(column)], 0) : 0;
  qreal left = area.left();
  layout.edges.push_back(left);
  for (int column = 0; column < columns; ++column) {
    const int width = column < static_cast<int>(widths.size()) ? std::max(widths[static_cast<size_t>(column)], 0) : 0;
    left += total > 0 ? area.width() * width / total : area.width() / columns;
    layout.edges.push_back(left);
  }
  layout.rowHeight = metrics.height() * 1.4;
  layout.rowsPerPage = std::max(1, static_cast<int>(area.height() / layout.rowHeight) - 1);
  const int rows = page.rowCount();
  layout.pages = std::max(1, (rows + layout.rowsPerPage - 1) / layout.rowsPerPage);
  return layout;
}

void PaintPrintPage(QPainter& painter, const QAbstractItemModel& page, const PrintLayout& layout, int pageIndex) {
  const int columns = static_cast<int>(layout.edges.size()) - 1;
  const int first = pageIndex * layout.rowsPerPage;
  const int last = std::min(page.rowCount(), first + layout.rowsPerPage);
  auto paintRow = [&](qreal top, auto textOf) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal padding = metrics.height() * kPaddingEms;
    for (int column = 0; column < columns; ++column) {
      const QRectF cell(layout.edges[column], top, layout.edges[column + 1] - layout.edges[column], layout.rowHeight);
      painter.drawRect(cell);
      const QRectF inside = cell.adjusted(padding, 0, -padding, 0);
      if (inside.width() <= 0) continue;
      const QString text = metrics.elidedText(textOf(column), Qt::ElideRight, inside.width());
      if (!text.isEmpty()) painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
  };
  qreal top = layout.area.top();
  const QFont plain = painter.font();
  QFont bold = plain;
  bold.setBold(true);
  painter.setFont(bold);
  paintRow(top, [&](int column) { return page.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); });
  painter.setFont(plain);
  for (int row = first; row < last; ++row) {
    top += layout.rowHeight;
    paintRow(top, [&](int column) { return page.index(row, column).data(Qt::DisplayRole).toString(); });
  }
}

void PrintPage(QPrinter& printer, const QAbstractItemModel& page, std::span<const int> widths) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRectF area(0, 0, printer.width(), printer.height());
  const PrintLayout layout = LayOutPrint(page, widths, area, QFontMetricsF(painter.font(), &printer));
  for (int index = 0; index < layout.pages; ++index) {
    if (index > 0 && !printer.newPage()) return;
    PaintPrintPage(painter, page, layout, index);
  }
}
