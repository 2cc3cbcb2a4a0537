// Which replies were built before which local edits reached the server, so that no reply undoes a later edit.
// The server reads the requests of one connection in order and answers them in that order, but no number
// travels with them, so both ends are counted here. The command link numbers each request as it sends it (1, 2,
// 3 ... over the link's life) and each reply as it arrives: an answer takes the number of the request it
// answers, the first unanswered request of its kind; a reply that answers nothing (an echo of an edit, a push,
// an error) takes the number of the last request sent when it arrived. An edit takes the number of its request.
// A reply numbered below an edit was built before the server had the edit (a poll answered while the edit was
// on its way, or a reply that waited behind the editor's modal dialog) and leaves what the edit set; the next
// poll brings the server's values. The composer marks each edit request as it composes it, the reply dispatcher
// asks before it overwrites. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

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
  // The number of a reply that no edit is newer than (replies applied without a number).
  static constexpr uint64_t kAfterEveryEdit = std::numeric_limits<uint64_t>::max();

  // The command link hands packet (a whole one) to its connection: numbers it, expects its answer when its type
  // has one, and gives the edit composed into it, if any, its number. Returns the number.
  uint64_t Sent(std::string_view packet);
  // A new connection: nothing sent before it is answered on it.
  void Reconnected();
  // Numbers the reply of type that has just arrived (see above).
  uint64_t Arrive(uint32_t type);

  // An edit of part of target has been composed into packet: newer than every reply so far at once, and marked
  // with the number of its request when it is sent.
  void Mark(std::string_view packet, EditedPart part, int64_t target);
  // Whether the reply with this number was built before the last edit of part of target reached the server.
  bool Predates(uint64_t reply, EditedPart part, int64_t target) const;
  // Whether an edit has been sent that no answer has followed yet: the server may not have had it.
  bool HasUnansweredEdit() const;

 private:
  using Key = std::pair<EditedPart, int64_t>;
  // The edits of one composed packet, until it is sent.
  struct Composed {
    size_t hash;
    std::vector<Key> keys;
  };
  struct Unanswered {
    uint64_t number;
    uint32_t type;
  };
  // Composed packets that are never sent (a test's, the stand-in's) are forgotten beyond this many.
  static constexpr size_t kMaxComposed = 64;

  void Raise(const Key& key, uint64_t number);

  mutable std::mutex m_mutex;
  uint64_t m_sent = 0;
  uint64_t m_answered = 0;  // the newest request answered so far
  uint64_t m_lastEdit = 0;  // the number of the newest edit sent
  std::deque<Unanswered> m_unanswered;
  std::deque<Composed> m_composed;
  // The number of each target's newest edit. One entry per target ever edited: at most the groups, the
  // machines and the few single objects.
  std::map<Key, uint64_t> m_marks;
};
