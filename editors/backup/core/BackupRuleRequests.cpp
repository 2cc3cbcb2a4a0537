#include "editors/backup/core/BackupRuleRequests.h"

#include "common/TextHelpers.h"
#include "editors/backup/core/BackupRuleBits.h"

namespace {

constexpr size_t kListedMachines = 302;
constexpr size_t kMachinesPerLine = 4;

}  // namespace

size_t SetMachineBackupRules(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                             const std::vector<uint32_t>& addresses, uint64_t boxes) {
  return SetMachineMasks(manager, composer, send, addresses, MachineMask::kBackup,
                         [boxes](int64_t stored) { return ApplyBackupRuleBoxes(stored, boxes); });
}

size_t SetMachineFullPageBackup(CMachineManager& manager, CRequestComposer& composer, const PacketSender& send,
                                const std::vector<uint32_t>& addresses, bool fullPage) {
  const uint64_t box = fullPage ? uint64_t{1} << kFullPageBit : 0;
  return SetMachineMasks(manager, composer, send, addresses, MachineMask::kBackup,
                         [box](int64_t stored) { return ApplyMaskBoxes(FullPageBackupLayout(), stored, box); });
}

std::u16string FullPageMachineList(const std::vector<uint32_t>& addresses) {
  std::u16string text;
  for (size_t i = 0; i < addresses.size() && i < kListedMachines; ++i) {
    text += IpToWide(addresses[i]);
    text += (i + 1) % kMachinesPerLine == 0 ? u"\r\n" : u", ";
  }
  return text;
}
