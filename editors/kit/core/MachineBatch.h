// The machine editors' requests: one field per checked machine, sent as direct packs (every header word 0) of
// at most 300 fields, and the per-machine mask edits built on them (requests 272 and 273 with "srule" fields).
// The editor that sends a request of its own kind (the bandwidth editor's 262, say) fills a CMachineBatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/FieldList.h"
#include "link/RequestComposer.h"

class CMachineManager;

inline constexpr size_t kMachinesPerPacket = 300;

// Fields of one request type, packed as soon as 300 are in (the processor is then yielded once); Finish
// packs the rest. The composer marks what the edit requests among them set.
class CMachineBatch {
 public:
  CMachineBatch(CRequestComposer& composer, PacketSender send, uint32_t request);

  void Add(std::string_view key, std::string_view value);
  // Sends what is left (nothing when the batch is empty); the number of packets sent in all.
  size_t Finish();

 private:
  void Flush();

  CRequestComposer& m_composer;
  PacketSender m_send;
  uint32_t m_request;
  FieldList m_fields;
  size_t m_sent = 0;
};

// The mask of a machine's own rule set that an edit changes, and with it the request that carries it.
enum class MachineMask {
  kSwitch,  // the simple switch mask, request 272
  kBackup,  // the backup mask, request 273
};

// For each address in order: the machine's own mask becomes change(stored mask) in the store, and one field
// "srule" goes out for it in requests of at most 300 fields. Addresses the store no longer holds are skipped.
// Returns the number of packets sent.
size_t SetMachineMasks(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                       const std::vector<uint32_t>& addresses, MachineMask mask,
                       const std::function<int64_t(int64_t stored)>& change);

// "MAC/dotted address/mask" of one machine's "srule" field.
std::string MachineRuleField(const uint8_t mac[6], uint32_t address, int64_t mask);
