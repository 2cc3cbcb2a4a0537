#include "console/live/core/LiveRows.h"

#include <string>
#include <utility>
#include <vector>

#include "console/controls/core/ColumnTreeModel.h"

bool CLiveRows::HandleRecord(const PacketHeader& header, const FieldList& fields) {
  CLiveRows* target = this;
  if (m_traits.routesChatBehaviour && IsChatBehaviourService(header.m_dwService)) target = m_behaviour;
  // Among many machines the lookup's table is seldom in the cache: its reading overlaps the decoding.
  if (target) target->m_tree.PrefetchMachine(header.m_dwIp, header.m_Mac);
  // The texts of one record after another reuse their storage.
  RecordTexts& texts = m_texts;
  texts.Clear();
  if (!DecodeRecordBody(m_traits.kind, header, fields, texts)) return false;
  if (target) target->ShowRecord(header, texts);
  return true;
}

CColumnTreeItem* CLiveRows::ShowRecord(const PacketHeader& header, RecordTexts& texts) {
  if (!texts.hasTp) return nullptr;
  CColumnTreeItem* machine = m_tree.FindMachine(header.m_dwIp, header.m_Mac);
  if (!machine) return nullptr;
  const DecodedRecord& d = texts.decoded;
  const LiveRowLayout& at = m_traits.layout;
  m_cells.clear();
  m_cells.emplace_back(0, d.time);
  m_cells.emplace_back(1, d.srcIp);
  m_cells.emplace_back(2, d.dstIp);
  m_cells.emplace_back(at.protocol, d.protocol);
  m_cells.emplace_back(at.action, d.action);
  m_cells.emplace_back(at.dstPort, d.dstPort);
  m_cells.emplace_back(at.srcPort, d.srcPort);
  m_cells.emplace_back(at.srcMac, d.srcMac);
  m_cells.emplace_back(at.dstMac, d.dstMac);
  if (at.service >= 0) m_cells.emplace_back(at.service, d.service);
  m_joined.resize(m_traits.fills.size());
  for (size_t f = 0; f < m_traits.fills.size(); ++f) {
    const LiveColumnFill& fill = m_traits.fills[f];
    std::u16string_view text = texts.body[fill.text];
    if (text.empty() && !fill.fallback.empty()) {
      std::u16string& joined = m_joined[f];
      joined.clear();
      for (BodyText other : fill.fallback) joined += texts.body[other];
      text = joined;
    }
    m_cells.emplace_back(fill.column, text);
  }
  // The slot's row takes the record's texts at once; its other columns keep theirs.
  return m_tree.SetOrInsertRow(std::span<const CColumnTreeModel::TextCell>(m_cells), 0, machine,
                               m_tree.NextRowSlot(machine));
}
