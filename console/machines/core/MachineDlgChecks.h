// What the machine dialogs check and send, without their windows: adding a machine or moving an address
// range to a group, finding a machine and modifying a machine's information. Each check gives 0 when it
// passes, else the string id of the box to show. Requests go out on the command link with the session user id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/machines/core/NbtQuery.h"

class CMachineManager;
class CServerLink;

// The characters that names and MAC texts must not hold: \ / < > TAB LF * !
bool HasForbiddenChar(std::u16string_view text);

// A group combo box filled from the server settings' group lines ("%d [] %s", the first the all-machines
// line, which is left out): the lines widened, and the line to select (-1 for none). Group -1 selects the
// last line; any other group the line whose leading number is the group.
struct GroupComboFill {
  std::vector<std::u16string> lines;
  int selected = -1;
};
GroupComboFill GroupComboLines(const std::vector<std::string>& groupLines, int32_t group);

// The query button: box 136 for an empty address ("0.0.0.0" included), 137 when no valid answer comes.
uint32_t QueryMachineMac(std::u16string_view addressText, NbtNodeStatus& status, const NbtQueryOptions& options);

// The add button: request 18 after the checks of the address (136, "0.0.0.0" included), the MAC (138 for a
// malformed text, 139 for an all-zero one), the host name (133), the rule right on the group (143) and the link
// (140). The MAC goes out as "%02X:...", the host name cut to 23 ANSI bytes at a character boundary.
struct AddMachineEntry {
  std::u16string address;
  std::u16string mac;
  std::u16string host;
  int32_t group = 0;
};
uint32_t AddMachine(const CMachineManager& manager, CServerLink& link, const AddMachineEntry& entry);

// The range button's checks: box 143 unless the user's group limit is -1 and the user holds the rule right on
// dialogGroup, 136 for an empty start or end ("0.0.0.0" included), 134 when the start lies above the end.
// range gets both ends in host byte order.
struct IpRangeEntry {
  std::u16string start;
  std::u16string end;
  int32_t group = 0;  // the target group
};
struct IpRange {
  uint32_t first = 0;
  uint32_t last = 0;
};
uint32_t CheckIpRange(const CMachineManager& manager, int32_t dialogGroup, const IpRangeEntry& entry, IpRange& range);
// Box 145's question, naming both ends as typed.
std::u16string IpRangeQuestion(const IpRangeEntry& entry);
// Request 258; false when nothing could be composed.
bool SendIpRange(CServerLink& link, const IpRange& range, int32_t group);

// The find dialog's kinds and the check of the text read from the kind's field: 138 for a MAC of other than
// 17 characters, 136 for an address shorter than 5 characters, 133 for an empty name.
enum FindMachineKind { kFindByAddress = 0, kFindByMac = 1, kFindByName = 3, kFindByMark = 4 };
uint32_t CheckFindEntry(int kind, std::u16string_view text);

// The modify dialog over one machine, found again by its address whenever it acts.
struct MachineInfoEntry {
  std::u16string mark;
  std::u16string name;  // shown only
  std::u16string address;
  std::u16string bound;
  std::u16string mac;
};

class CMachineInfoEdit {
 public:
  static constexpr size_t kMarkMaxChars = 15;
  static constexpr int32_t kChangeKnownMac = 1;
  static constexpr int32_t kChangeTypedMac = 5;  // the machine's MAC is all zero and may be typed

  CMachineInfoEdit(CMachineManager& manager, uint32_t address);

  // The record's texts; false when the store no longer holds the machine.
  bool Load(MachineInfoEntry& shown);
  int32_t ChangeKind() const { return m_rtype; }
  // OK: 0 when the dialog may close, else the box. Checks the MAC (138) and the mark name (171, 133); a change
  // of address, bound address, mark name or typed MAC changes the store's record and sends request 21. A new
  // address that is 0 or another machine's changes nothing (box 52674).
  uint32_t Apply(CServerLink& link, const MachineInfoEntry& entry);
  // Whether the last Apply sent request 21.
  bool Sent() const { return m_sent; }
  // The machine's address, the new one after a move.
  uint32_t Address() const { return m_address; }

 private:
  CMachineManager& m_manager;
  uint32_t m_address;
  int32_t m_rtype = kChangeKnownMac;
  bool m_sent = false;
};
