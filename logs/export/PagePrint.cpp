#include "logs/export/PagePrint.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace {

constexpr qreal kPaddingEms = 0.25;    // between a cell's text and its left and right lines
constexpr qreal kLineSpacing = 1.2;    // a line's height in font heights
constexpr qreal kRowMarginEms = 0.1;   // above the first line and below the last
constexpr qreal kSmallestFont = 0.75;  // of the font given, before the texts wrap
constexpr int kLongestKeptWord = 17;   // digits: a word up to this wide keeps its line (an address, a MAC)

// The print's font: one family for Latin and Chinese alike, the given one only where it is missing. A fallback
// font for the Chinese has another ascent, and the preview, which replays each run of one script placed by its
// own font's ascent, set the Chinese of a text lower than its Latin.
QFont PrintFont(QFont font) {
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
  return font;
}

// text broken into lines no wider than width, at word boundaries where it can be, else anywhere.
QStringList WrapText(const QString& text, qreal width, const QFont& font, QPaintDevice* device) {
  QStringList lines;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max<qreal>(width, 1));
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines << QString();
  }
  return lines;
}

// The width of the widest piece of text that should keep its line: a run of characters between blanks, where
// each Chinese character is a piece of its own (an address, a MAC or a date keep theirs whole).
qreal LongestUnbreakable(const QString& text, const QFontMetricsF& metrics) {
  qreal widest = 0;
  qsizetype start = 0;
  auto piece = [&](qsizetype end) {
    if (end > start) widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start)));
  };
  for (qsizetype at = 0; at < text.size(); ++at) {
    const QChar c = text[at];
    if (c.isSpace() || c.script() == QChar::Script_Han) {
      piece(at);
      if (!c.isSpace()) widest = std::max(widest, metrics.horizontalAdvance(c));
      start = at + 1;
    }
  }
  piece(text.size());
  return widest;
}

// The level at which needs, each cut to it, add up to budget (when they add up to more).
qreal WaterLevel(const std::vector<qreal>& needs, qreal budget) {
  std::vector<qreal> sorted = needs;
  std::sort(sorted.begin(), sorted.end());
  size_t remaining = sorted.size();
  for (const qreal need : sorted) {
    if (need * static_cast<qreal>(remaining) > budget) return budget / static_cast<qreal>(remaining);
    budget -= need;
    --remaining;
  }
  return sorted.empty() ? 0 : sorted.back();
}

// The widths of the columns on a page width wide. When their natural widths fit, the room left goes to them in
// proportion. Else each keeps at least its least width (its longest word, up to a limit, so that an address
// or a time keeps its line), and the others share the rest, none wider than it needs.
std::vector<qreal> FitColumns(const std::vector<qreal>& natural, const std::vector<qreal>& least, qreal width) {
  const qreal total = std::accumulate(natural.begin(), natural.end(), qreal{0});
  std::vector<qreal> fitted = natural;
  if (total <= width) {
    for (qreal& column : fitted) column += total > 0 ? (width - total) * column / total : 0;
    return fitted;
  }
  const qreal leastTotal = std::accumulate(least.begin(), least.end(), qreal{0});
  if (leastTotal >= width) {
    // Not even the words fit: the narrow columns keep theirs, the widest are cut to one level and wrap anywhere.
    const qreal level = WaterLevel(least, width);
    for (size_t c = 0; c < fitted.size(); ++c) fitted[c] = std::min(least[c], level);
    return fitted;
  }
  std::vector<qreal> needs(natural.size());
  for (size_t c = 0; c < needs.size(); ++c) needs[c] = natural[c] - least[c];
  const qreal level = WaterLevel(needs, width - leastTotal);
  for (size_t c = 0; c < fitted.size(); ++c) fitted[c] = least[c] + std::min(needs[c], level);
  return fitted;
}

}  // namespace

PrintLayout LayOutPrint(const QAbstractItemModel& page, std::span<const int> widths, const QRectF& area,
                        const QFont& given, QPaintDevice* device) {
  PrintLayout layout;
  const QFont font = PrintFont(given);
  layout.font = font;
  layout.area = area;
  const QFontMetricsF metrics(font, device);
  QFont bold = font;  // the headings'
  bold.setBold(true);
  const QFontMetricsF boldMetrics(bold, device);
  layout.padding = metrics.height() * kPaddingEms;
  layout.lineHeight = metrics.height() * kLineSpacing;
  layout.ascent = metrics.ascent();
  const int columns = page.columnCount();
  const int rowCount = page.rowCount();
  auto hidden = [&widths](int column) {
    return column < static_cast<int>(widths.size()) && widths[static_cast<size_t>(column)] <= 1;
  };

  // The texts as they stand and the width each column needs for them on one line.
  std::vector<QString> headings(static_cast<size_t>(columns));
  std::vector<std::vector<QString>> texts(static_cast<size_t>(rowCount), std::vector<QString>(headings.size()));
  std::vector<qreal> natural(headings.size(), 0);
  std::vector<qreal> least(headings.size(), 0);
  const qreal keptWord = metrics.horizontalAdvance(QString(kLongestKeptWord, u'0'));
  for (int column = 0; column < columns; ++column) {
    if (hidden(column)) continue;
    const auto c = static_cast<size_t>(column);
    headings[c] = page.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    qreal widest = boldMetrics.horizontalAdvance(headings[c]);
    // A heading keeps two characters a line.
    qreal word =
        std::min(boldMetrics.horizontalAdvance(headings[c]), boldMetrics.horizontalAdvance(QStringLiteral("中中")));
    for (int row = 0; row < rowCount; ++row) {
      QString& text = texts[static_cast<size_t>(row)][c];
      text = page.index(row, column).data(Qt::DisplayRole).toString();
      for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
      if (word < keptWord) word = std::max(word, LongestUnbreakable(text, metrics));
    }
    natural[c] = widest + 2 * layout.padding;
    least[c] = std::min(natural[c], std::min(word, keptWord) + 2 * layout.padding);
  }
  layout.naturalWidth = std::accumulate(natural.begin(), natural.end(), qreal{0});

  const std::vector<qreal> fitted = FitColumns(natural, least, area.width());
  qreal left = area.left();
  layout.edges.push_back(left);
  for (const qreal width : fitted) layout.edges.push_back(left += width);

  auto wrap = [&](const std::vector<QString>& cells, const QFont& cellFont) {
    std::vector<QStringList> lines(cells.size());
    for (size_t c = 0; c < cells.size(); ++c) {
      if (hidden(static_cast<int>(c))) continue;
      lines[c] = fitted[c] + 0.01 >= natural[c] ? cells[c].split(u'\n')
                                                : WrapText(cells[c], fitted[c] - 2 * layout.padding, cellFont, device);
    }
    return lines;
  };
  auto linesOf = [](const std::vector<QStringList>& cells) {
    qsizetype lines = 1;
    for (const QStringList& cell : cells) lines = std::max(lines, cell.size());
    return lines;
  };
  layout.headings = wrap(headings, bold);
  layout.rows.reserve(texts.size());
  for (const std::vector<QString>& row : texts) layout.rows.push_back(wrap(row, font));

  // Pages: the headings, then the rows that fit below them; a row taller than a page stands on its own.
  const qreal headingHeight = PrintRowHeight(layout, linesOf(layout.headings));
  qreal used = headingHeight;
  for (int row = 0; row < rowCount; ++row) {
    const qreal height = PrintRowHeight(layout, linesOf(layout.rows[static_cast<size_t>(row)]));
    if (used + height > area.height() && row > layout.firstRows.back()) {
      layout.firstRows.push_back(row);
      used = headingHeight;
    }
    used += height;
  }
  layout.pages = static_cast<int>(layout.firstRows.size());
  return layout;
}

qreal PrintRowHeight(const PrintLayout& layout, qsizetype lines) {
  const qreal margin = layout.lineHeight / kLineSpacing * kRowMarginEms;
  return static_cast<qreal>(std::max<qsizetype>(lines, 1)) * layout.lineHeight + 2 * margin;
}

void PaintPrintPage(QPainter& painter, const PrintLayout& layout, int pageIndex) {
  if (pageIndex < 0 || pageIndex >= layout.pages) return;
  const int columns = static_cast<int>(layout.edges.size()) - 1;
  const QFontMetricsF metrics(layout.font, painter.device());
  // Each line's baseline: the font's own, so that a text drawn in a fallback font (Chinese in a Latin font)
  // stands on the same line as the others.
  const qreal margin = layout.lineHeight / kLineSpacing * kRowMarginEms;
  const qreal firstBaseline = margin + (layout.lineHeight - metrics.height()) / 2 + layout.ascent;
  auto paintRow = [&](qreal top, const std::vector<QStringList>& cells) {
    qsizetype lines = 1;
    for (const QStringList& cell : cells) lines = std::max(lines, cell.size());
    const qreal height = PrintRowHeight(layout, lines);
    for (int column = 0; column < columns; ++column) {
      const qreal width = layout.edges[column + 1] - layout.edges[column];
      if (width <= 0) continue;
      const QRectF cell(layout.edges[column], top, width, height);
      painter.drawRect(cell);
      const QStringList& texts = cells[static_cast<size_t>(column)];
      for (qsizetype line = 0; line < texts.size(); ++line) {
        if (texts[line].isEmpty()) continue;
        painter.drawText(
            QPointF(cell.left() + layout.padding, top + firstBaseline + static_cast<qreal>(line) * layout.lineHeight),
            texts[line]);
      }
    }
    return height;
  };
  QFont bold = layout.font;
  bold.setBold(true);
  painter.setFont(bold);
  qreal top = layout.area.top() + paintRow(layout.area.top(), layout.headings);
  painter.setFont(layout.font);
  const int first = layout.firstRows[static_cast<size_t>(pageIndex)];
  const int last = pageIndex + 1 < layout.pages ? layout.firstRows[static_cast<size_t>(pageIndex) + 1]
                                                : static_cast<int>(layout.rows.size());
  for (int row = first; row < last; ++row) top += paintRow(top, layout.rows[static_cast<size_t>(row)]);
}

void PrintPage(QPrinter& printer, const QAbstractItemModel& page, std::span<const int> widths) {
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRectF area(0, 0, printer.width(), printer.height());
  QFont font = painter.font();
  PrintLayout layout = LayOutPrint(page, widths, area, font, &printer);
  if (layout.naturalWidth > area.width() && font.pointSizeF() > 0) {
    // A smaller font first; what still does not fit wraps.
    font.setPointSizeF(font.pointSizeF() * std::max(kSmallestFont, area.width() / layout.naturalWidth));
    layout = LayOutPrint(page, widths, area, font, &printer);
  }
  for (int index = 0; index < layout.pages; ++index) {
    if (index > 0 && !printer.newPage()) return;
    PaintPrintPage(painter, layout, index);
  }
}
