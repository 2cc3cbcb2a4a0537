// A fixed set of 64-bit keys (IPv4 addresses, MAC and account keys) for the matchers, which look keys up for
// every header they see: open addressing in a power-of-two table, built once.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

class CKeySet {
 public:
  CKeySet() = default;
  template <typename Keys>
  explicit CKeySet(const Keys& keys) {
    const size_t size = std::bit_ceil(std::max<size_t>(8, keys.size() * 2));
    m_shift = 64 - std::countr_zero(size);
    m_slots.assign(size, 0);
    for (uint64_t key : keys) {
      if (key == 0) {
        m_hasZero = true;
        continue;
      }
      size_t slot = Slot(key);
      while (m_slots[slot] != 0 && m_slots[slot] != key) slot = (slot + 1) & (size - 1);
      m_slots[slot] = key;
    }
  }

  bool Contains(uint64_t key) const {
    if (key == 0) return m_hasZero;
    if (m_slots.empty()) return false;
    for (size_t slot = Slot(key);; slot = (slot + 1) & (m_slots.size() - 1)) {
      if (m_slots[slot] == key) return true;
      if (m_slots[slot] == 0) return false;
    }
  }

 private:
  size_t Slot(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

  std::vector<uint64_t> m_slots;  // 0 marks a free slot; the key 0 is kept apart
  int m_shift = 64;
  bool m_hasZero = false;
};
