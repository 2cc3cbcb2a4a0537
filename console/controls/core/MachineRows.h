// The machines that every column tree of the console shows, once for all of them: each machine's IPv4
// address, MAC and label ("%s[机器名 %s][标记名 %s][Mac %s]", formatted once per identity), found by address
// or MAC. A tree keeps only its own items, which name their machine by its entry here; an entry lives while
// some item names it. Window-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/KeyIndex.h"

class CMachineControl;

class CMachineRows {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // A tree that shows entries: told when an entry's label changes.
  class IObserver {
   public:
    virtual void OnMachineLabelChanged(uint32_t entry) = 0;

   protected:
    ~IObserver() = default;
  };

  CMachineRows() = default;
  CMachineRows(const CMachineRows&) = delete;
  CMachineRows& operator=(const CMachineRows&) = delete;

  void AddObserver(IObserver* observer);
  void RemoveObserver(IObserver* observer);

  // The entry of the machine at ip, made when there is none, with one more user. An existing entry takes
  // the MAC (macKey 0 for an all-zero MAC) and the label given.
  uint32_t Acquire(uint32_t ip, uint64_t macKey, std::u16string_view label);
  // Likewise from a record; the label is formatted only when the entry is new or the record's identity
  // (address, MAC, machine and mark name) has changed since.
  uint32_t Acquire(const CMachineControl& record);
  // One user more of an entry in use.
  void Share(uint32_t entry) { ++m_entries[entry].users; }
  // One user fewer; the entry goes with its last.
  void Release(uint32_t entry);
  // The entry takes the record's keys and label (formatted only when its identity changed).
  void Update(uint32_t entry, const CMachineControl& record);
  void SetKeys(uint32_t entry, uint32_t ip, uint64_t macKey);
  void SetLabel(uint32_t entry, std::u16string_view label);

  uint32_t Ip(uint32_t entry) const { return m_entries[entry].ip; }
  uint64_t MacKey(uint32_t entry) const { return m_entries[entry].macKey; }
  const std::u16string& Label(uint32_t entry) const { return m_entries[entry].label; }
  // Entries ever made, for trees that keep a slot per entry.
  size_t Capacity() const { return m_entries.size(); }
  size_t Size() const { return m_entries.size() - m_free.size(); }

  // The entries at an address or with a MAC key, first made first: Next(entry) gives the following one.
  uint32_t FirstWithIp(uint32_t ip) const;
  uint32_t NextWithIp(uint32_t entry) const { return m_entries[entry].nextSameIp; }
  uint32_t FirstWithMac(uint64_t macKey) const;
  uint32_t NextWithMac(uint32_t entry) const { return m_entries[entry].nextSameMac; }
  // Starts reading where the first lookup by the MAC key (by the address when it is 0) begins.
  void PrefetchLookup(uint32_t ip, uint64_t macKey) const {
    // One call: GCC 12 drops a prefetch in each branch of an if.
    (macKey != 0 ? m_byMac : m_byIp).Prefetch(macKey != 0 ? macKey : ip);
  }

  // "%s[机器名 %s][标记名 %s][Mac %s]" of the record.
  static std::u16string FormatLabel(const CMachineControl& record);

 private:
  struct Entry {
    uint32_t ip = 0;
    uint64_t macKey = 0;
    uint64_t identity = 0;  // of the record the label was formatted from; 0 for a label given as text
    std::u16string label;
    uint32_t nextSameIp = kNone;
    uint32_t nextSameMac = kNone;
    uint32_t users = 0;
  };

  static uint64_t IdentityOf(const CMachineControl& record);
  uint32_t Make(uint32_t ip, uint64_t macKey);
  void Link(uint32_t entry);
  void Unlink(uint32_t entry);
  void Relabel(uint32_t entry, std::u16string label, uint64_t identity);

  std::vector<Entry> m_entries;
  std::vector<uint32_t> m_free;
  CKeyIndex m_byIp;   // the first entry at an address
  CKeyIndex m_byMac;  // the first entry with a MAC key
  std::vector<IObserver*> m_observers;
};
