/*
 * Checks what the user typed in the machine dialogs and turns accepted entries into requests on
 * the server link. The checking functions return 0 or the string id of the box to show, and the
 * first failed check decides which. Where a change is sent, the link is tested before the store is
 * touched or a request composed. CMachineInfoEdit works in two steps: Load reads the record and
 * fixes the kind of change, and Apply later uses that kind to check, store and send the edit.
 */
#include "console/machines/core/MachineDlgChecks.h"

#include <arpa/inet.h>

#include <functional>

#include "common/AnsiCodec.h"
#include "common/MachineControl.h"
#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/session/core/LinkGate.h"
#include "link/RequestComposer.h"
#include "link/ServerLink.h"
#include "res/StringTable.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MachineDlgIds.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr uint32_t kAddressNone = 0xFFFFFFFF;  // what inet_addr gives for text that is not an address

// inet_addr of the narrowed text.
uint32_t AddressOf(std::u16string_view text) { return ParseIp(ToAnsi(text)).value_or(kAddressNone); }

// The address control reads "0.0.0.0" while it is blank, so 0 counts as no address.
bool IsEmptyAddress(std::u16string_view text) { return text.empty() || AddressOf(text) == 0; }

// A name as the server's 24-byte fields keep it: at most 23 ANSI bytes, whole characters only.
std::string FieldName(std::u16string_view name) {
  return std::string(AnsiPrefix(ToAnsi(name), CMachineControl::kNameBytes));
}

// Build returns the size of the composed packet, and 0 means there is nothing to send. True says
// only that the packet was handed to the link, not that the server accepted it.
bool Send(CServerLink& link, const std::function<size_t(CRequestComposer&, uint32_t, std::string&)>& build) {
  CRequestComposer& composer = link.Composer();
  std::string packet;
  if (build(composer, composer.SessionUserId(), packet) == 0) return false;
  link.SendString(std::move(packet));
  return true;
}

}  // namespace

// Empty text passes, so callers that need a name test for that themselves; Apply lets an empty
// mark name through.
bool HasForbiddenChar(std::u16string_view text) {
  return text.find_first_of(u"\\/<>\t\n*!") != std::u16string_view::npos;
}

GroupComboFill GroupComboLines(const std::vector<std::string>& groupLines, int32_t group) {
  GroupComboFill fill;
  // Starts at 1: the first element is not offered as a group, so combo index 0 stands for
  // groupLines[1].
  for (size_t i = 1; i < groupLines.size(); ++i) {
    fill.lines.push_back(FromAnsi(groupLines[i]));
    const int index = static_cast<int>(fill.lines.size()) - 1;
    // For group -1 each round overwrites the selection, which ends on the last line. Otherwise the
    // first line with the group's number wins: with "1 A" and "2 B" after the first element, group
    // 2 selects index 1.
    if (group == -1 || (fill.selected < 0 && LeadingNumber(fill.lines.back()) == group)) fill.selected = index;
  }
  return fill;
}

uint32_t QueryMachineMac(std::u16string_view addressText, NbtNodeStatus& status, const NbtQueryOptions& options) {
  if (IsEmptyAddress(addressText)) return ids::IDS_MACHINE_EMPTY_ADDRESS;
  if (!QueryNbtStat(AddressOf(addressText), status, options)) return ids::IDS_MACHINE_QUERY_FAILED;
  return 0;
}

uint32_t AddMachine(const CMachineManager& manager, CServerLink& link, const AddMachineEntry& entry) {
  if (IsEmptyAddress(entry.address)) return ids::IDS_MACHINE_EMPTY_ADDRESS;
  const uint32_t address = AddressOf(entry.address);
  // Six bytes of two digits and five separators: 6 * 2 + 5 = 17 characters.
  if (entry.mac.size() != 17) return ids::IDS_BAD_MAC;
  uint8_t mac[6] = {};
  StringToMac(mac, entry.mac);
  if (IsMacZero(mac)) return ids::IDS_MACHINE_ZERO_MAC;
  if (HasForbiddenChar(entry.mac)) return ids::IDS_BAD_MAC;
  if (entry.host.empty() || HasForbiddenChar(entry.host)) return ids::IDS_BAD_NAME;
  if (!manager.CanManageGroup(u"", entry.group)) return ids::IDS_NO_RIGHT;
  if (const uint32_t box = CheckLinkReady(link)) return box;

  // The MAC is written anew from its parsed bytes, and the host name is cut to the field size
  // before it is composed.
  std::u16string macText;
  MacToString(mac, macText);
  const std::u16string host = FromAnsi(FieldName(entry.host));
  Send(link, [&](CRequestComposer& composer, uint32_t id, std::string& out) {
    return composer.ComposeAddMachine(id, address, macText, host, entry.group, out);
  });
  return 0;
}

uint32_t CheckIpRange(const CMachineManager& manager, int32_t dialogGroup, const IpRangeEntry& entry, IpRange& range) {
  const CPurViewManager* user = manager.GetPurView();
  // Needs both a user whose GetOPGid() is -1 and the right on the dialog's group; without a user
  // record the answer is also no right.
  if (!user || user->GetOPGid() != -1 || !manager.CanManageGroup(u"", dialogGroup)) {
    return ids::IDS_NO_RIGHT;
  }
  if (IsEmptyAddress(entry.start) || IsEmptyAddress(entry.end)) return ids::IDS_MACHINE_EMPTY_ADDRESS;
  const uint32_t first = ntohl(AddressOf(entry.start));
  const uint32_t last = ntohl(AddressOf(entry.end));
  if (first > last) return ids::IDS_RANGE_REVERSED;
  // Written only on success; a refused entry leaves the caller's range as it was.
  range = {first, last};
  return 0;
}

std::u16string IpRangeQuestion(const IpRangeEntry& entry) {
  return FormatText(LoadStr(ids::IDS_MACHINE_MOVE_RANGE), {entry.start, entry.end});
}

bool SendIpRange(CServerLink& link, const IpRange& range, int32_t group) {
  return Send(link, [&](CRequestComposer& composer, uint32_t id, std::string& out) {
    // The range is held in host byte order, so both ends are turned back to network order for the
    // request.
    return composer.ComposeAddIpRange(id, htonl(range.first), htonl(range.last), group, out);
  });
}

// A MAC is checked for its length alone here, not for its digits. Kinds other than MAC and address
// only need some text.
uint32_t CheckFindEntry(int kind, std::u16string_view text) {
  switch (kind) {
    case kFindByMac:
      return text.size() == 17 ? 0 : ids::IDS_BAD_MAC;
    case kFindByAddress:
      // A blank box reads "0.0.0.0": empty, as in the add-machine dialog.
      return text.size() >= 5 && !IsEmptyAddress(text) ? 0 : ids::IDS_MACHINE_EMPTY_ADDRESS;
    default:
      return text.empty() ? ids::IDS_BAD_NAME : 0;
  }
}

CMachineInfoEdit::CMachineInfoEdit(CMachineManager& manager, uint32_t address)
    : m_manager(manager), m_address(address) {}

bool CMachineInfoEdit::Load(MachineInfoEntry& shown) {
  const CMachineItem* record = m_manager.FindMachineByIp(m_address);
  if (!record) return false;
  // Decided once, from the record as it is now; Apply keeps to this kind even if the record has
  // gained a MAC since.
  m_rtype = record->IsMacZero() ? kChangeTypedMac : kChangeKnownMac;
  shown.name = FromAnsi(record->GetMachineName());
  shown.mark = FromAnsi(record->GetMarkName());
  shown.address = IpToWide(record->m_dwIp);
  shown.bound = IpToWide(record->m_dwBoundIp);
  MacToString(record->m_mac, shown.mac);
  return true;
}

uint32_t CMachineInfoEdit::Apply(CServerLink& link, const MachineInfoEntry& entry) {
  // Reset first, because Apply also returns 0 when it sends nothing.
  m_sent = false;
  CMachineItem* record = m_manager.FindMachineByIp(m_address);
  if (!record) return 0;  // the machine is gone: nothing to change or send

  if (entry.mac.size() != 17) return ids::IDS_BAD_MAC;
  uint8_t typedMac[6] = {};
  // Only a typed MAC is parsed; for a known MAC the length check above is enough, and its text
  // goes out as it stands.
  if (m_rtype == kChangeTypedMac && !StringToMac(typedMac, entry.mac)) return ids::IDS_BAD_MAC;
  if (entry.mark.size() > kMarkMaxChars) return ids::IDS_MACHINE_MARK_TOO_LONG;
  if (HasForbiddenChar(entry.mark)) return ids::IDS_BAD_NAME;

  const uint32_t address = AddressOf(entry.address);
  const uint32_t bound = AddressOf(entry.bound);
  // Cut to the field size before the comparison below, so that it is compared in the same form in
  // which it is stored.
  const std::string mark = FieldName(entry.mark);
  // A MAC typed for a machine that had none is a change of its own.
  const bool macTyped = m_rtype == kChangeTypedMac && !IsMacZero(typedMac);
  // An unchanged entry returns before the link test, so OK closes the dialog even while the link
  // is down.
  if (address == record->m_dwIp && bound == record->m_dwBoundIp && mark == record->GetMarkName() && !macTyped) {
    return 0;
  }
  if (const uint32_t box = CheckLinkReady(link)) return box;

  const uint32_t movedFrom = address != record->m_dwIp ? record->m_dwIp : 0;
  if (movedFrom != 0) {
    CMachineItem* moved = m_manager.RekeyMachine(record->m_dwIp, address);
    // Leaves before the bound address and the mark name are written, so a refused move changes
    // neither.
    if (!moved) return ids::IDS_MACHINE_ADDRESS_TAKEN;
    // Work goes on with the record that RekeyMachine returned, and m_address follows so that later
    // lookups find it.
    record = moved;
    m_address = address;
  }
  // Stored before composing, since the request reads its values back from the record.
  record->m_dwBoundIp = bound;
  record->SetMarkName(mark);

  std::u16string macText = entry.mac;
  if (m_rtype == kChangeTypedMac) MacToString(typedMac, macText);
  m_sent = Send(link, [&](CRequestComposer& composer, uint32_t id, std::string& out) {
    return composer.ComposeModifyMachine(id, m_rtype, record->m_dwIp, record->m_dwBoundIp, macText,
                                         record->GetMachineName(), record->GetMarkName(), out, movedFrom);
  });
  return 0;
}
