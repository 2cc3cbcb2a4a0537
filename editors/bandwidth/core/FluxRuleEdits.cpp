#include "editors/bandwidth/core/FluxRuleEdits.h"

#include <thread>

#include "common/MachineManager.h"
#include "common/RuleAction.h"
#include "common/TextHelpers.h"
#include "link/MessageTypes.h"
#include "res/ids/PolicyEditorIds.h"

int32_t FluxKindOf(int32_t kind) { return CBandWidthManager::IsType(kind) ? kind : 0; }

uint32_t FluxCaptionId(int32_t kind) { return static_cast<uint32_t>(ids::IDS_FLUX_CAPTION_FIRST + FluxKindOf(kind)); }

uint32_t CheckFluxActions(const CBandWidthManager::Slot& slot) {
  const bool limited = slot.m_nEnabled == 1 || slot.m_nPeriod != 0;
  return limited && (slot.m_byAction & (kActionBlock | kActionAlarm)) == 0 ? ids::IDS_FLUX_NO_ACTION : 0;
}

std::string FluxRuleField(uint32_t address, const uint8_t mac[6], int32_t kind, std::string_view values) {
  std::string field;
  AppendIp(field, address);
  AppendMac(field, mac);
  AppendInt(field, kind);
  AppendString(field, values);
  return field;
}

size_t SetMachineFluxRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                           const std::vector<uint32_t>& addresses, int32_t kind, const CBandWidthManager::Slot& slot) {
  const int32_t type = FluxKindOf(kind);
  CMachineBatch batch(composer, send, MSG_SET_FLUX_RULE);
  std::string values;
  bool formatted = false;
  for (uint32_t address : addresses) {
    CMachineItem* record = manager.FindMachineByIp(address);
    if (!record) continue;  // gone since the tree was filled
    CBandWidthManager& table = record->GetOwnRule().GetBandWidth();
    table.GetSlot(type) = slot;
    if (!formatted) formatted = table.FormatType(type, values);
    batch.Add("flv", FluxRuleField(record->m_dwIp, record->m_mac, type, values));
    std::this_thread::yield();
  }
  return batch.Finish();
}
