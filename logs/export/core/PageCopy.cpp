#include "logs/export/core/PageCopy.h"

CPageCopy::CPageCopy(const QAbstractItemModel& page) : m_rows(page.rowCount()) {
  const int columns = page.columnCount();
  for (int column = 0; column < columns; ++column)
    m_headings.push_back(page.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  m_texts.reserve(static_cast<size_t>(m_rows) * static_cast<size_t>(columns));
  for (int row = 0; row < m_rows; ++row)
    for (int column = 0; column < columns; ++column)
      m_texts.push_back(page.index(row, column).data(Qt::DisplayRole).toString());
}

int CPageCopy::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CPageCopy::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CPageCopy::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  return m_texts[static_cast<size_t>(index.row()) * m_headings.size() + static_cast<size_t>(index.column())];
}

QVariant CPageCopy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(m_headings.size()))
    return {};
  return m_headings[static_cast<size_t>(section)];
}
