// The modeless dialog of the machine tree that adds one machine to a group, or moves every machine of an
// address range to a group, and that can ask a LAN host for its NetBIOS name and MAC address. The tree's add
// command creates it hidden, fills it for a group and shows it; it hides itself after a range move, which the
// tree follows through IpRangeMoved.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "console/machines/core/NbtQuery.h"
#include "console/session/ConsoleContext.h"

class CIpAddressEdit;
class QComboBox;
class QLineEdit;

class CAddMachineDlg : public QDialog {
  Q_OBJECT

 public:
  CAddMachineDlg(QWidget* parent, const ConsoleContext& context, int32_t group = -1);

  // Both group lists anew from the store's group lines ("%d [] %s" of the groups in use, after the
  // all-machines line), selecting group's line (the last line for -1).
  void FillGroupCombos(int32_t group);
  // The stored MAC zeroed and shown, the stored address 0, and the group lists filled.
  void OnInitDialog();
  void OnQueryMac();    // 1019
  void OnAddMachine();  // 1021
  void OnAddIpRange();  // 1022
  // A field of the range start changed: the end follows with 255 as its last octet.
  void OnRangeStartChanged();

  // The node status query's port and wait (tests).
  void SetNbtQueryOptions(const NbtQueryOptions& options) { m_nbtOptions = options; }

  int32_t Group() const { return m_nGroup; }
  uint32_t QueriedAddress() const { return m_dwQueriedIp; }
  const std::u16string& QueriedHostName() const { return m_strHostName; }

 signals:
  // After request 258 went out: the tree moves its machines of [first, last] (host byte order) to the group.
  void IpRangeMoved(uint32_t first, uint32_t last, int32_t group);

 private:
  const ConsoleContext m_context;
  NbtQueryOptions m_nbtOptions;
  int32_t m_nGroup;
  uint32_t m_dwQueriedIp = 0;
  std::array<uint8_t, 6> m_queriedMac{};
  std::u16string m_strHostName;

  CIpAddressEdit* m_address;
  QLineEdit* m_mac;
  QLineEdit* m_host;
  QComboBox* m_group;
  CIpAddressEdit* m_rangeStart;
  CIpAddressEdit* m_rangeEnd;
  QComboBox* m_rangeGroup;
};
