// A copy of a list page's headings and texts, so that what a print preview shows is what it prints even while
// the list goes on changing under it.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class CPageCopy : public QAbstractTableModel {
 public:
  explicit CPageCopy(const QAbstractItemModel& page);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<QString> m_headings;
  std::vector<QString> m_texts;  // row by row
  int m_rows = 0;
};
