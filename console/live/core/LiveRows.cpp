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
  RecordTexts texts;
  if (!DecodeRecordBody(m_traits.kind, header, fields, texts)) return false;
  if (target) target->ShowRecord(header, texts);
  return true;
}

CColumnTreeItem* CLiveRows::ShowRecord(const PacketHeader& header, RecordTexts& texts) {
  if (!texts.hasTp) return nullptr;
  CColumnTreeItem* machine = m_tree.FindMachine(header.m_dwIp, header.m_Mac);
  if (!machine) return nullptr;
  DecodedRecord& d = texts.decoded;
  const LiveRowLayout& at = m_traits.layout;
  std::vector<std::pair<int, std::u16string>> cells;
  cells.reserve(10 + m_traits.fills.size());
  cells.emplace_back(0, std::move(d.time));
  cells.emplace_back(1, std::move(d.srcIp));
  cells.emplace_back(2, std::move(d.dstIp));
  cells.emplace_back(at.protocol, std::move(d.protocol));
  cells.emplace_back(at.action, std::move(d.action));
  cells.emplace_back(at.dstPort, std::move(d.dstPort));
  cells.emplace_back(at.srcPort, std::move(d.srcPort));
  cells.emplace_back(at.srcMac, std::move(d.srcMac));
  cells.emplace_back(at.dstMac, std::move(d.dstMac));
  if (at.service >= 0) cells.emplace_back(at.service, std::move(d.service));
  for (const LiveColumnFill& fill : m_traits.fills) {
    std::u16string text = texts.body[fill.text];
    if (text.empty()) {
      for (BodyText other : fill.fallback) text += texts.body[other];
    }
    cells.emplace_back(fill.column, std::move(text));
  }
  // The slot's row takes the record's texts at once; its other columns keep theirs.
  return m_tree.SetOrInsertRow(cells, 0, machine, m_tree.NextRowSlot(machine));
}
