// Which replies are older than which local edits. Replies wait while a modal dialog is open, so a reply that
// arrived before an edit was sent (a periodic group list, say) can be applied after the edit; it must not write
// the old value back, and the next poll brings the server's figures. The command link numbers its replies as
// they arrive; its composer marks each edit request as it composes it; the reply dispatcher asks before it
// overwrites. Safe from any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

// What an edit request sets, and of which target.
enum class EditedPart : uint8_t {
  kSwitchMask,         // of a rule set: target -1 the whole network, 0..99 a group (request 274)
  kBackupMask,         // of a rule set
  kRuleList,           // a rule set's advanced rules (request 278)
  kContentFilters,     // a rule set's content filters (request 139)
  kMachineSwitchMask,  // a machine's own mask: target its IPv4 address, network order (request 272)
  kMachineBackupMask,  // (request 273)
  kMachineAddress,     // a machine left an address: target the old address, network order (request 21)
  kNeverBlocked,       // the never-blocked addresses (requests 55, 58)
  kIdleRanges,         // (request 71)
  kLibrary,            // target the library kind (requests 5032, 5040)
  kSettings,           // the server settings (request 5048 with a settings section, 5059)
  kUsers,              // the console users (5048)
  kPorts,              // the port definitions (5048)
  kAccounts,           // the internet accounts (5048)
};

class CLocalEdits {
 public:
  // A target that stands for every target of a part (the factory rules reset all of them).
  static constexpr int64_t kEveryTarget = std::numeric_limits<int64_t>::min();
  // The arrival number of a reply that no edit is newer than (replies applied without a number).
  static constexpr uint64_t kAfterEveryEdit = std::numeric_limits<uint64_t>::max();

  // Numbers the reply that has just arrived: 1, 2, 3 ... in arrival order.
  uint64_t Arrive();
  // An edit of part of target is going out: every reply that has arrived so far predates it.
  void Mark(EditedPart part, int64_t target);
  // Whether the reply with this arrival number arrived before the last edit of part of target was sent.
  bool Predates(uint64_t arrival, EditedPart part, int64_t target) const;

 private:
  mutable std::mutex m_mutex;
  uint64_t m_arrived = 0;
  // The arrival number of the newest reply when each edit went out. One entry per target ever edited: at most
  // the groups, the machines and the few single objects.
  std::map<std::pair<EditedPart, int64_t>, uint64_t> m_marks;
};
