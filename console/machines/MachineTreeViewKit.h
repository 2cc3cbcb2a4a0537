// Small helpers that the files of the machine tree view share.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "console/controls/core/ColumnTreeModel.h"

namespace machine_tree_view {

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The children of an item, taken before any of them moves.
inline std::vector<CColumnTreeItem*> Children(const CColumnTreeItem* item) {
  std::vector<CColumnTreeItem*> children;
  if (!item) return children;
  for (int i = 0; i < item->childCount(); ++i) children.push_back(item->child(i));
  return children;
}

}  // namespace machine_tree_view
