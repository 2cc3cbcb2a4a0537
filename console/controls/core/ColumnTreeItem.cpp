/*
 * Answers for one tree item, mostly by asking its model. A machine item takes its label and keys
 * from the model's shared machine rows, while the other texts come from the item's own block.
 * Changes of text go through the model, which sees to the repaint.
 */
#include "console/controls/core/ColumnTreeModel.h"

#include "console/controls/core/ColumnTreeCells.h"

using column_tree::HorizontalAlignment;
using column_tree::TextAt;

uint32_t CColumnTreeItem::GetIp() const {
  return m_entry == CMachineRows::kNone ? 0 : m_model->m_machines->Ip(m_entry);
}

uint64_t CColumnTreeItem::GetMacKey() const {
  return m_entry == CMachineRows::kNone ? 0 : m_model->m_machines->MacKey(m_entry);
}

// The model's hidden top item is given as null, so a top-level item looks parentless to callers.
CColumnTreeItem* CColumnTreeItem::parent() const { return m_parent == &m_model->m_top ? nullptr : m_parent; }

CColumnTreeItem* CColumnTreeItem::child(int index) const {
  return index >= 0 && index < childCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

std::u16string_view CColumnTreeItem::TextView(int column) const {
  // A machine's column 0 is its entry's label, shared by the items of that entry; the item's block
  // is not asked for it.
  if (column == 0 && m_entry != CMachineRows::kNone) return m_model->m_machines->Label(m_entry);
  return column >= 0 ? TextAt(m_texts.get(), m_textCount, static_cast<size_t>(column)) : std::u16string_view();
}

QString CColumnTreeItem::Text(int column) const {
  const std::u16string_view text = TextView(column);
  // Copies the text, so the string outlives a later change of the storage the view points into.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

void CColumnTreeItem::SetText(int column, const QString& text) {
  m_model->SetItemText(this, column, text.toStdU16String());
}

QVariant CColumnTreeItem::data(int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return Text(column);
    case Qt::DecorationRole:
      if (column == 0 && m_image >= 0) return m_model->GetImage(m_image);
      return {};
    case Qt::TextAlignmentRole:
      return int(HorizontalAlignment(m_model->ColumnAlignment(column)) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (column == 0 && m_model->m_highlighted == this) return m_model->m_highlightBrush;
      return {};
    default:
      return {};
  }
}

QIcon CColumnTreeItem::icon(int column) const { return data(column, Qt::DecorationRole).value<QIcon>(); }

bool CColumnTreeItem::isExpanded() const {
  // IndexOf may first tell the view of rows still waiting, so this query can emit row insertions.
  return m_model->m_view && m_model->m_view->IsExpanded(m_model->IndexOf(this));
}

void CColumnTreeItem::setExpanded(bool expanded) {
  if (m_model->m_view) m_model->m_view->SetExpanded(m_model->IndexOf(this), expanded);
}

Qt::ItemFlags CColumnTreeItem::flags() const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (m_editable) flags |= Qt::ItemIsEditable;
  return flags;
}

// Of the flags given, the item keeps the editable one alone.
void CColumnTreeItem::setFlags(Qt::ItemFlags flags) { m_editable = flags.testFlag(Qt::ItemIsEditable); }
