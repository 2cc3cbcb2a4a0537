/*
 * Gathers fields into packets and edits machine masks through them. Add and Finish both lead to
 * Flush, which composes, sends and counts; fields still waiting when a batch is destroyed are not
 * sent, so a caller must end with Finish. SetMachineMasks changes each record in the store and
 * queues its field in the same pass.
 */
#include "editors/kit/core/MachineBatch.h"

#include <thread>
#include <utility>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"

CMachineBatch::CMachineBatch(CRequestComposer& composer, PacketSender send, uint32_t request)
    : m_composer(composer), m_send(std::move(send)), m_request(request) {}

void CMachineBatch::Add(std::string_view key, std::string_view value) {
  AddStringField(key, value, m_fields);
  // The 300th field sets off the packing, so 650 fields leave as 300 and 300, and Finish sends the
  // last 50.
  if (m_fields.size() < kMachinesPerPacket) return;
  Flush();
  std::this_thread::yield();
}

size_t CMachineBatch::Finish() {
  Flush();
  return m_sent;
}

void CMachineBatch::Flush() {
  if (m_fields.empty()) return;
  std::string packet;
  const bool packed = m_composer.PackMessage(m_fields, packet, m_request) != 0;
  // Cleared before the result is tested, so fields that could not be packed are dropped, neither
  // retried nor counted.
  m_fields.clear();
  if (!packed) return;
  m_send(std::move(packet));
  ++m_sent;
}

size_t SetMachineMasks(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                       const std::vector<uint32_t>& addresses, MachineMask mask,
                       const std::function<int64_t(int64_t stored)>& change) {
  const bool backup = mask == MachineMask::kBackup;
  CMachineBatch batch(composer, send, backup ? MSG_SET_BACKUP_RULE : MSG_SET_MACHINE_RULE);
  for (uint32_t address : addresses) {
    CMachineItem* record = manager.FindMachineByIp(address);
    if (!record) continue;  // gone since the tree was filled
    CRule& own = record->GetOwnRule();
    // A reference, so the assignment below writes into the record itself. An address listed twice
    // has change applied twice, the second time to the first result.
    int64_t& stored = backup ? own.m_nBackupMask : own.m_nSwitchMask;
    stored = change(stored);
    batch.Add("srule", MachineRuleField(record->m_mac, record->m_dwIp, stored));
  }
  return batch.Finish();
}

std::string MachineRuleField(const uint8_t mac[6], uint32_t address, int64_t mask) {
  std::string value;
  AppendMac(value, mac);
  AppendIp(value, address);
  AppendInt64(value, mask);
  return value;
}
