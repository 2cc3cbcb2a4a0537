// A map from 64-bit keys (IPv4 addresses, MAC keys) to 32-bit values for lookups made on every live record:
// open addressing with linear probing in a power-of-two table kept at most half full, so that a lookup
// mostly reads one cache line where a node-based map reads three.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class CKeyIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;  // never a value: it marks a free slot

  // The value held for key, or null.
  const uint32_t* Find(uint64_t key) const {
    if (m_slots.empty()) return nullptr;
    for (size_t slot = Home(key);; slot = Next(slot)) {
      const Slot& s = m_slots[slot];
      if (s.value == kNone) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  uint32_t* Find(uint64_t key) { return const_cast<uint32_t*>(static_cast<const CKeyIndex*>(this)->Find(key)); }

  // Holds value (not kNone) for key unless key is held already: false then, and nothing changes.
  bool Insert(uint64_t key, uint32_t value) {
    if (Find(key)) return false;
    if (2 * (m_size + 1) > m_slots.size()) Grow();
    Place(key, value);
    ++m_size;
    return true;
  }

  void Erase(uint64_t key) {
    if (m_slots.empty()) return;
    size_t hole = Home(key);
    for (;; hole = Next(hole)) {
      if (m_slots[hole].value == kNone) return;
      if (m_slots[hole].key == key) break;
    }
    // Moves back each later key of the run whose home does not lie between the hole and it, so that every
    // key stays reachable from its home without free slots on the way.
    for (size_t at = Next(hole); m_slots[at].value != kNone; at = Next(at)) {
      const size_t home = Home(m_slots[at].key);
      if (((at - home) & Mask()) >= ((at - hole) & Mask())) {
        m_slots[hole] = m_slots[at];
        hole = at;
      }
    }
    m_slots[hole].value = kNone;
    --m_size;
  }

  size_t Size() const { return m_size; }

  // Starts reading the slot where a lookup of key begins, for a lookup that comes after other work.
  void Prefetch(uint64_t key) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[Home(key)]);
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = kNone;
  };

  size_t Mask() const { return m_slots.size() - 1; }
  size_t Next(size_t slot) const { return (slot + 1) & Mask(); }
  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

  void Place(uint64_t key, uint32_t value) {
    size_t slot = Home(key);
    while (m_slots[slot].value != kNone) slot = Next(slot);
    m_slots[slot] = {key, value};
  }

  void Grow() {
    std::vector<Slot> old(std::max<size_t>(16, 2 * m_slots.size()));
    old.swap(m_slots);
    m_shift = 64 - std::countr_zero(m_slots.size());
    for (const Slot& s : old) {
      if (s.value != kNone) Place(s.key, s.value);
    }
  }

  std::vector<Slot> m_slots;
  size_t m_size = 0;
  int m_shift = 64;
};
