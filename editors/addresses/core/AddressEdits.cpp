/*
 * Changes the console's address sets and builds the matching server requests. The never-blocked
 * pair composes first, then changes the set and hands the packet to send, so a failed composition
 * leaves the set as it was. Idle ranges split this: adding and removing touch only the manager,
 * and SendIdleRanges later packs it whole.
 */
#include "editors/addresses/core/AddressEdits.h"

#include <optional>
#include <string>

#include "common/LockedSets.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "link/FieldList.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"
#include "res/ids/SharedIds.h"

bool AddNeverBlocked(CIPMangager& set, uint32_t address, CRequestComposer& composer, const PacketSender& send) {
  std::string packet;
  if (set.Contains(address) || composer.ComposeAddNoBlockIp(composer.SessionUserId(), address, packet) == 0)
    return false;
  set.Add(address);
  send(std::move(packet));
  return true;
}

bool RemoveNeverBlocked(CIPMangager& set, uint32_t address, CRequestComposer& composer, const PacketSender& send) {
  std::string packet;
  if (composer.ComposeRemoveNoBlockIp(composer.SessionUserId(), address, packet) == 0) return false;
  set.Remove(address);
  send(std::move(packet));
  return true;
}

uint32_t AddIdleRange(CIPSectManager& ranges, uint32_t start, uint32_t end) {
  if (ranges.Contains(start)) return ids::IDS_RANGE_START_TAKEN;
  ranges.Add(start, end);
  return 0;
}

void RemoveIdleRange(CIPSectManager& ranges, std::string_view line) {
  if (const std::optional<uint32_t> start = ParseIp(line.substr(0, line.find('/')))) ranges.Remove(*start);
}

bool SendIdleRanges(const CIPSectManager& ranges, CRequestComposer& composer, const PacketSender& send) {
  FieldList fields;
  AddXmlField(*ranges.ToXml(), fields);
  std::string packet;
  if (composer.PackMessage(fields, packet, MSG_IDLE_RANGES) == 0) return false;
  send(std::move(packet));
  return true;
}
