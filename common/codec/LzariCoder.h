// The arithmetic coder of both directions: the encoder's interval and output bits, the decoder's interval, coded
// value and input bits.
#pragma once

#include "common/codec/Lzari.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "common/codec/LzariModel.h"

namespace lzari {

// floor(a / d) for any 32-bit a and d from 4 to below 2^15, by the high half of a multiplication with
// Reciprocal(d), which is 2^64 / d rounded up by 2^11 to 2^13 (the double quotient is off by at most 2^11): the
// product's error stays below 2^32 * 2^13 / 2^64 < 1 / d, too little to reach the next whole number. The
// decoder's total changes with every symbol, and a floating division is much the quicker, and out of the way of
// the bits.
constexpr uint64_t Reciprocal(uint32_t d) {
  return static_cast<uint64_t>(static_cast<int64_t>(0x1p64 / d)) + (uint64_t{1} << 12);
}
inline uint32_t Divide(uint32_t a, uint64_t reciprocal) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(a) * reciprocal) >> 64);
}

// The index of the highest 1 bit of x, which must have one: one instruction, as the standard's counts of
// bits are not for zero.
inline int HighestBit(uint32_t x) { return 31 ^ __builtin_clz(x); }

// The arithmetic coder's interval [low, high], high inclusive, 17 bits each.
struct Interval {
  uint32_t low = 0;
  uint32_t high = (1u << 17) - 1;

  uint32_t Range() const { return high - low + 1; }

  // Settles the interval after a symbol: first the leading bits low and high share (each one bit of output),
  // then the bits of an interval that straddles the middle inside its middle half (whose output waits for the
  // next settled bit). The published coder takes these one bit at a time. Returns both counts.
  std::pair<int, int> Settle() {
    constexpr uint32_t kBits = (1u << 17) - 1;
    constexpr uint32_t kHalf = 1u << 16;
    const int leading = std::min(std::countl_zero((low ^ high) << 15), 17);
    low = (low << leading) & kBits;
    high = ((high << leading) | ((1u << leading) - 1)) & kBits;
    // Now low is below the middle and high above it; each middle step drops a 1 of low and a 0 of high below it.
    const int middle = std::countl_one((low & ~high) << 16);
    low = (low << middle) & (kHalf - 1);
    high = (((high << middle) | ((1u << middle) - 1)) & (kHalf - 1)) | kHalf;
    return {leading, middle};
  }
};

// The coded bits of a stream, read a word ahead; bits past its end read as 1 bits.
class BitInput {
 public:
  BitInput(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

  // The next count bits (count at most 17). Every call tops the word up, which costs less than asking whether
  // it needs to be: away from the end of the stream, by one unaligned read whatever the count.
  uint32_t Take(int count) {
    if (m_pos + 8 <= m_length) {
      uint64_t word;
      std::memcpy(&word, m_data + m_pos, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      // The bits of a partly read byte are read again, into the places they already hold.
      m_bits |= word >> m_count;
      m_pos += static_cast<unsigned>(63 - m_count) / 8;
      m_count |= 56;
    } else {
      for (; m_count <= 56; m_count += 8) {
        const uint64_t byte = m_pos < m_length ? m_data[m_pos] : 0xFFu;
        ++m_pos;
        m_bits |= byte << (56 - m_count);
      }
    }
    const uint32_t taken = static_cast<uint32_t>((m_bits >> 1) >> (63 - count));
    m_bits <<= count;
    m_count -= count;
    return taken;
  }
  // Past the end, every byte read counts as one.
  uint64_t Taken() const { return 8 * static_cast<uint64_t>(m_pos) - static_cast<uint64_t>(m_count); }

 private:
  const uint8_t* m_data;
  size_t m_length;
  size_t m_pos = 0;
  uint64_t m_bits = 0;  // the unread bits, highest first; the bits after them are zero or the next ones
  int m_count = 0;
};

}  // namespace lzari

// The encoder's interval and its output bits, which go out four bytes at a time into out, kept longer than what
// is written (used bytes) until End.
struct CLzari::Encoder {
  explicit Encoder(std::vector<uint8_t>& output) : out(output), used(output.size()) { out.resize(out.capacity()); }

  std::vector<uint8_t>& out;
  size_t used;
  lzari::Interval interval;
  int shifts = 0;     // middle steps whose bits wait for the next settled bit
  uint64_t bits = 0;  // the low bitCount bits wait to go out; those above are stale
  int bitCount = 0;   // below 32 between calls

  // Appends the low count bits of value (count at most 32, value below 2^count), most significant first.
  void Put(uint32_t value, int count) {
    bits = (bits << count) | value;
    bitCount += count;
    if (bitCount >= 32) {
      bitCount -= 32;
      Store(static_cast<uint32_t>(bits >> bitCount), 4);
    }
  }
  void Store(uint32_t word, size_t bytes) {
    if (used + 4 > out.size()) out.resize(std::max<size_t>(2 * out.size(), 64));
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out.data() + used, &word, 4);
    used += bytes;
  }
  // One bit, then the opposite bits that waited for it.
  void PutWithWaiting(uint32_t bit, int waiting) {
    if (waiting < 32) {
      Put((1u << waiting) - 1 + bit, waiting + 1);
      return;
    }
    Put(bit, 1);
    for (; waiting > 0; waiting -= 32) {
      const int n = std::min(waiting, 32);
      Put(bit ? 0 : static_cast<uint32_t>((uint64_t{1} << n) - 1), n);
    }
  }
  // Narrows the interval to the part [cumLow, cumHigh) of total and writes the bits that settle: the first
  // settled bit, the opposite bits that waited for it, then the other settled bits; or none, when no bit settles.
  // Which of the two happens is chance, so both are one selection.
  void Narrow(uint32_t cumHigh, uint32_t cumLow, uint32_t total) {
    const uint32_t range = interval.Range();
    interval.high = interval.low + (range * cumHigh) / total - 1;
    interval.low += (range * cumLow) / total;
    const uint32_t before = interval.low;
    const auto [leading, middle] = interval.Settle();
    const bool settles = leading > 0;
    const int count = settles ? leading + shifts : 0;
    if (count > 32) [[unlikely]] {
      const uint32_t settled = before >> (17 - leading);
      PutWithWaiting(settled >> (leading - 1), shifts);
      Put(settled & ((1u << (leading - 1)) - 1), leading - 1);
      shifts = middle;
      return;
    }
    // The settled bits (before >> (17 - leading)) with the waiting ones between the first and the rest.
    const int waitingBits = settles ? shifts : 0;
    const uint64_t waiting = ((uint64_t{1} << waitingBits) - 1) << (leading - (settles ? 1 : 0));
    const uint32_t value = static_cast<uint32_t>(waiting + (before >> (17 - leading)));
    Put(settles ? value : 0, count);
    shifts = settles ? middle : shifts + middle;
  }
  // Two bits name the quarter that low is in (the second one repeated for the bits that wait); seven zero bits
  // flush the last partial byte, which is then dropped, as the published coder does.
  void End() {
    PutWithWaiting(interval.low >= Q1 ? 1 : 0, shifts + 1);
    Put(0, 7);
    // The waiting bits at the top of a word; what follows the whole bytes is written past used and cut.
    Store(static_cast<uint32_t>(bits << (32 - bitCount)), static_cast<size_t>(bitCount / 8));
    out.resize(used);
  }
};

// The decoder's interval and the coded value, kept as its offset from low.
struct CLzari::Decoder {
  explicit Decoder(lzari::BitInput bits) : input(bits) { offset = input.Take(M + 2); }

  lzari::BitInput input;
  // The interval as the encoder's, but with its 17 bits at the top of a word: low's followed by zeros, high's by
  // ones, so that the shifts that settle it need no masks.
  uint32_t low = 0;
  uint32_t high = ~uint32_t{0};
  uint32_t offset;

  // ((high - low) >> 15) + 1, kept: each step that settles the interval doubles it, so it is known before low
  // and high are.
  uint32_t range = 1u << 17;

  // Where the coded value lies in the interval, scaled to total.
  uint32_t Target(uint32_t total) const { return ((offset + 1) * total - 1) / range; }
  // Narrows the interval to the part [cumLow, cumHigh) of the total and reads the bits that settle, as
  // Interval::Settle does.
  void Narrow(uint32_t cumHigh, uint32_t cumLow, uint64_t totalReciprocal) {
    const uint32_t lowStep = lzari::Divide(range * cumLow, totalReciprocal);
    const uint32_t highStep = lzari::Divide(range * cumHigh, totalReciprocal);
    high = low + (highStep << 15) - 1;
    low += lowStep << 15;
    offset -= lowStep;
    // Both steps at once: below the first bit where low and high differ (there is one: low's 15 bits after its
    // 17 are zeros, high's ones), the middle steps run as long as low has a 1 and high a 0. The bit that ends
    // them is the highest of those below that is not such a pair, and it ends up at the top.
    const uint32_t below = (1u << lzari::HighestBit(low ^ high)) - 1;
    const int count = 30 - lzari::HighestBit(~(low & ~high) & below);
    low = (low << count) & ~(1u << 31);
    high = ~(~high << count) | (1u << 31);
    offset = (offset << count) | input.Take(count);
    range = (highStep - lowStep) << count;
  }
  int Position() {
    static_assert(Tables::PositionStepsAreShort());
    constexpr uint64_t kTotalReciprocal = lzari::Reciprocal(Tables::kPositionCum[0]);
    const int position = Tables::PositionOf(Target(Tables::kPositionCum[0]));
    Narrow(Tables::kPositionCum[position], Tables::kPositionCum[position + 1], kTotalReciprocal);
    return position;
  }
};
