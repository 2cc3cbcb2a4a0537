// The column tree model's order: children rearranged in place, and sorted by the texts of a column with the runs of
// digits compared by value.
#include "console/controls/core/ColumnTreeModel.h"

#include <algorithm>

namespace {

// The number part: from the first decimal digit, its leading run of digits. -1 when the text has no digit.
qsizetype FirstDigit(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] >= u'0' && text[i] <= u'9') return i;
  }
  return -1;
}

QStringView DigitRun(const QString& text, qsizetype from) {
  if (from < 0) return {};
  qsizetype end = from;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return QStringView(text).mid(from, end - from);
}

// Compares two runs of digits by value, whatever their length (no overflow).
int CompareNumbers(QStringView a, QStringView b) {
  auto strip = [](QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'0') ++i;
    return s.mid(i);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

void CColumnTreeModel::ReorderChildren(CColumnTreeItem* parent, const std::vector<CColumnTreeItem*>& order) {
  CColumnTreeItem* p = parent ? parent : &m_top;
  if (order.size() != p->m_children.size()) return;
  FlushTexts();
  Publish(p);
  PublishChildren(p);
  const bool known = IsKnown(p);
  QList<QPersistentModelIndex> parents;
  if (known && p != &m_top) parents << QPersistentModelIndex(IndexKnown(p));
  if (known) emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
  std::vector<std::pair<QModelIndex, CColumnTreeItem*>> persistent;
  if (known) {
    for (const QModelIndex& index : persistentIndexList()) {
      CColumnTreeItem* item = ItemFromIndex(index);
      if (item && item->m_parent == p) persistent.emplace_back(index, item);
    }
  }
  p->m_children = order;
  p->m_staleFrom = 0;
  if (!known) return;
  for (const auto& [index, item] : persistent)
    changePersistentIndex(index, createIndex(RowOf(item), index.column(), item));
  emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void CColumnTreeModel::SortChildren(CColumnTreeItem* parent, int column, bool ascending) {
  CColumnTreeItem* p = parent ? parent : &m_top;
  std::vector<std::pair<QString, CColumnTreeItem*>> keyed;
  keyed.reserve(p->m_children.size());
  for (CColumnTreeItem* child : p->m_children) keyed.emplace_back(child->Text(column), child);
  // As the platform sorts: stable, descending by the reversed comparison.
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    return ascending ? CompareItems(a.first, b.first, true) < 0 : CompareItems(b.first, a.first, true) < 0;
  });
  std::vector<CColumnTreeItem*> order;
  order.reserve(keyed.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  ReorderChildren(p, order);
}

int CColumnTreeModel::CompareItems(const QString& a, const QString& b, bool ascending) {
  const qsizetype da = FirstDigit(a);
  const qsizetype db = FirstDigit(b);
  const int noCase = Sign(a.compare(b, Qt::CaseInsensitive));
  int result = noCase;
  if (da >= 0 || db >= 0) {
    const QStringView prefixA = da >= 0 ? QStringView(a).left(da) : QStringView(a);
    const QStringView prefixB = db >= 0 ? QStringView(b).left(db) : QStringView(b);
    if (prefixA == prefixB) {
      const int byValue = CompareNumbers(DigitRun(a, da), DigitRun(b, db));
      if (byValue != 0) result = byValue;
    }
  }
  return ascending ? result : -result;
}
