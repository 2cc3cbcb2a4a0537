// The models the encoder and the decoder share: the symbol model, which adapts, and the position model, which
// does not, with the tables every run starts from.
#pragma once

#include "common/codec/Lzari.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lzari {

// The first index from 1 on of a falling table of kCount + 1 entries whose value is at most x; the last entry
// must be. Branch-free and of a fixed number of steps, since which half holds it cannot be foretold.
template <int kCount>
constexpr int FirstAtMost(const uint16_t* table, uint32_t x) {
  const uint16_t* base = table + 1;
#pragma GCC unroll 16
  for (int length = kCount; length > 1;) {
    const int half = length / 2;
    base = base[half] > x ? base + half : base;
    length -= half;
  }
  return static_cast<int>(base - table) + (*base > x ? 1 : 0);
}

}  // namespace lzari

// What every run starts from, computed once for the process.
struct CLzari::Tables {
  static constexpr Model kFreshModel = [] {
    Model model{};
    for (int sym = N_CHAR; sym >= 1; --sym) {
      const int ch = sym - 1;
      model.charToSym[ch] = static_cast<uint16_t>(sym);
      model.symToChar[sym] = static_cast<uint16_t>(ch);
      model.symFreq[sym] = 1;
      model.symCum[sym - 1] = static_cast<uint16_t>(model.symCum[sym] + 1);
    }
    return model;
  }();
  // The position model never adapts.
  // Zeros after its N + 1 entries let a whole vector be read from any of them.
  static constexpr std::array<uint16_t, N + 8> kPositionCum = [] {
    std::array<uint16_t, N + 8> cum{};
    for (int i = N; i >= 1; --i) cum[i - 1] = static_cast<uint16_t>(cum[i] + 10000 / (i + 200));
    return cum;
  }();
  static_assert(kPositionCum[0] <= MAX_CUM);
  // The position whose part [cum[p + 1], cum[p]) of the total holds target: the number of entries from 1 on
  // above it. A table gives the lowest position of each kPositionStep targets; since every position's part is at
  // least two targets, the count from there is short and taken whole.
  static constexpr int kPositionStep = 16;
  static constexpr int kPositionSteps = (kPositionCum[0] + kPositionStep - 1) / kPositionStep;
  static constexpr std::array<uint16_t, kPositionSteps> kPositionAtStep = [] {
    std::array<uint16_t, kPositionSteps> at{};
    for (int k = 0; k < kPositionSteps; ++k) {
      const uint32_t last = std::min<uint32_t>(k * kPositionStep + kPositionStep - 1, kPositionCum[0] - 1);
      at[k] = static_cast<uint16_t>(lzari::FirstAtMost<N>(kPositionCum.data(), last) - 1);
    }
    return at;
  }();
  static constexpr int PositionOf(uint32_t target) {
    const int from = kPositionAtStep[target / kPositionStep];
#if defined(__SSE2__)
    if (!std::is_constant_evaluated()) {
      const __m128i cum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPositionCum.data() + from + 1));
      const __m128i key = _mm_set1_epi16(static_cast<short>(target));
      return from + std::countr_one(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(cum, key)))) / 2;
    }
#endif
    int position = from;
    for (int k = 1; k <= 8; ++k) position += kPositionCum[from + k] > target ? 1 : 0;
    return position;
  }
  // Every target's position lies at most 8 after its step's: the lowest target of a step has the highest.
  static constexpr bool PositionStepsAreShort() {
    for (int k = 0; k < kPositionSteps; ++k) {
      if (lzari::FirstAtMost<N>(kPositionCum.data(), k * kPositionStep) - 1 - kPositionAtStep[k] > 8) return false;
    }
    return true;
  }
};

// The symbol whose part of the total holds target: the first from 1 on whose cumulative count is at most target.
// The symbols counted once stand last, each its own cumulative count below the one before, so one of those is
// found at once; the rest are frequent and stand first, so the search runs from the front, 16 at a time.
inline CLzari::Found CLzari::FindSymbol(uint32_t target) const {
  const int once = m_firstOfFreq[1];
  if (target < static_cast<uint32_t>(N_CHAR + 1 - once)) return {N_CHAR - static_cast<int>(target), target + 1, target};
#if defined(__SSE2__)
  static_assert(kCumEntries % 16 == 0);
  const __m128i key = _mm_set1_epi16(static_cast<short>(target));
  const auto above = [&](int i) {
    return _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(m_model.symCum + i)), key);
  };
  for (int i = 0;; i += 16) {
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(above(i), above(i + 8))));
    if (mask != 0xFFFFu) {
      const int sym = i + std::countr_one(mask);
      return {sym, m_model.symCum[sym - 1], m_model.symCum[sym]};
    }
  }
#else
  const int sym = lzari::FirstAtMost<N_CHAR>(m_model.symCum, target);
  return {sym, m_model.symCum[sym - 1], m_model.symCum[sym]};
#endif
}

// Counts the symbol and moves it ahead of the symbols of equal frequency; halves all counts at the limit.
template <bool kEncoder>
inline void CLzari::UpdateModel(int sym) {
  if (m_model.symCum[0] >= MAX_CUM) {
    // Past the last symbol when none is counted once, as FindSymbol expects.
    m_firstOfFreq[1] = N_CHAR + 1;
    uint32_t c = 0;
    for (int i = N_CHAR; i > 0; --i) {
      m_model.symCum[i] = static_cast<uint16_t>(c);
      c += (m_model.symFreq[i] = static_cast<uint16_t>((m_model.symFreq[i] + 1) >> 1));
      m_firstOfFreq[m_model.symFreq[i]] = static_cast<uint16_t>(i);
    }
    m_model.symCum[0] = static_cast<uint16_t>(c);
  }
  // Frequencies never rise from symbol 1 on: the symbols of one frequency stand together, and sym joins the
  // next higher frequency at the end of its symbols.
  const int freq = m_model.symFreq[sym];
  const int i = m_firstOfFreq[freq];
  // Whether sym starts the next frequency, and whether it moves, are chance: the first is a selection
  // (m_model.symFreq[0] stays 0), and a symbol that stays swaps with itself.
  const uint16_t first = m_firstOfFreq[freq + 1];
  m_firstOfFreq[freq + 1] = m_model.symFreq[i - 1] != freq + 1 ? static_cast<uint16_t>(i) : first;
  m_firstOfFreq[freq] = static_cast<uint16_t>(i + 1);
  const uint16_t chI = m_model.symToChar[i];
  const uint16_t chSym = m_model.symToChar[sym];
  m_model.symToChar[i] = chSym;
  m_model.symToChar[sym] = chI;
  if constexpr (kEncoder) {
    m_model.charToSym[chI] = static_cast<uint16_t>(sym);
    m_model.charToSym[chSym] = static_cast<uint16_t>(i);
  }
  ++m_model.symFreq[i];
#if defined(__SSE2__)
  // Whole vectors, as the search reads them.
  const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  for (int k = 0; k < i; k += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(m_model.symCum + k);
    const __m128i below = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(i - k)), lanes);
    _mm_store_si128(at, _mm_sub_epi16(_mm_load_si128(at), below));
  }
#else
  for (int k = 0; k < i; ++k) m_model.symCum[k] = static_cast<uint16_t>(m_model.symCum[k] + 1);
#endif
}
