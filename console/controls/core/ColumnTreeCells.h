// What the column tree's items and model share of a row's cells: the texts kept in an item's block and the
// cells' horizontal alignment.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/controls/core/ColumnTreeModel.h"

namespace column_tree {

// The texts of an item's block (CColumnTreeItem::m_texts) of count texts: each one's end (two units), then the
// texts one after another.
inline size_t TextEnd(const char16_t* block, size_t i) {
  return (static_cast<size_t>(block[2 * i]) << 16) | block[2 * i + 1];
}

inline std::u16string_view TextAt(const char16_t* block, size_t count, size_t i) {
  if (i >= count) return {};
  const size_t begin = i == 0 ? 0 : TextEnd(block, i - 1);
  return {block + 2 * count + begin, TextEnd(block, i) - begin};
}

inline Qt::Alignment HorizontalAlignment(int alignment) {
  switch (alignment) {
    case CColumnTreeModel::kAlignRight:
      return Qt::AlignRight;
    case CColumnTreeModel::kAlignCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

}  // namespace column_tree
