// The record rows a column tree holds, counted through its items.
#pragma once

#include "console/controls/ColumnTreeCtrl.h"

inline int CountRecordRows(const CColumnTreeItem* item) {
  if (!item) return 0;
  int rows = item->GetKind() == CColumnTreeItem::Kind::Row ? 1 : 0;
  for (int i = 0; i < item->childCount(); ++i) rows += CountRecordRows(item->child(i));
  return rows;
}

inline int CountRecordRows(const CColumnTreeCtrl& tree) {
  int rows = 0;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) rows += CountRecordRows(tree.topLevelItem(i));
  return rows;
}
