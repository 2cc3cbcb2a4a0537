#include "logs/export/core/PageText.h"

#include <QAbstractItemModel>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"

std::string PageText(const QAbstractItemModel& page, std::span<const std::u16string_view> formats) {
  const int columns = std::min(page.columnCount(), static_cast<int>(formats.size()));
  std::string bytes;
  std::u16string line;
  for (int row = 0; row < page.rowCount(); ++row) {
    line.clear();
    for (int column = 0; column < columns; ++column) {
      const QString text = page.index(row, column).data(Qt::DisplayRole).toString();
      line += FormatText(
          formats[static_cast<size_t>(column)],
          {std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), static_cast<size_t>(text.size()))});
    }
    bytes += ToAnsi(line);
  }
  return bytes;
}
