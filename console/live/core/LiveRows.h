// The row logic of a real-time log view without its window: a live record of the view's kind is decoded,
// placed under its machine in the next slot of the machine's ring of eight rows, and its texts written into
// the row's columns by the view's layout. The chat content view hands chat behaviour services to the behaviour
// view's rows. The event link's sink is the view (CLiveLogView), which hands each record to HandleRecord.
#pragma once

#include <string>
#include <vector>

#include "console/controls/core/ColumnTreeModel.h"
#include "console/live/core/LiveViewTraits.h"
#include "link/FieldList.h"
#include "link/PacketHeader.h"

class CLiveRows {
 public:
  // tree must outlive the rows.
  CLiveRows(const LiveViewTraits& traits, CColumnTreeModel& tree) : m_traits(traits), m_tree(tree) {}

  const LiveViewTraits& Traits() const { return m_traits; }
  CColumnTreeModel& Tree() const { return m_tree; }

  // A record of the view's kind: true when it was decoded, false when a bad "tp" dropped it. A decoded
  // record that names no machine of the tree is not shown.  // WM_USER+210
  bool HandleRecord(const PacketHeader& header, const FieldList& fields);

  // The add-row step and the view's own columns; the row, or null when no machine matches.
  CColumnTreeItem* ShowRecord(const PacketHeader& header, RecordTexts& texts);

  // The chat content view sends chat behaviour services to these rows (the chat behaviour window's).
  void SetBehaviourRows(CLiveRows* rows) { m_behaviour = rows; }

 private:
  const LiveViewTraits& m_traits;
  CColumnTreeModel& m_tree;
  CLiveRows* m_behaviour = nullptr;
  // Kept from record to record, so that their storage is reused.
  RecordTexts m_texts;
  std::vector<CColumnTreeModel::TextCell> m_cells;
  std::vector<std::u16string> m_joined;  // a fill's fallbacks joined
};
