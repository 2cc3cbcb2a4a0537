#include "common/codec/Lzari.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Decoding waits on two bit scans a symbol, which take one cycle where the processor counts leading zeros itself
// and several where it has only the older scan; a second build of the decoder for such processors (with shifts
// that need no count register) is chosen when the program loads. Sanitizer builds keep the portable one alone, so
// that the tests run both.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define LZARI_DECODER_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define LZARI_DECODER_CLONES
#endif

namespace {

constexpr size_t kHeaderSize = 4;
// The decoder reads 17 bits ahead; the encoder's end code and padding cover all but at most 15 of them, so a
// whole stream is never read more than two bytes past its end. Reading further means the stream was cut.
constexpr uint64_t kMaxBitsPastEnd = 16;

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

}  // namespace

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
      at[k] = static_cast<uint16_t>(FirstAtMost<N>(kPositionCum.data(), last) - 1);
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
      if (FirstAtMost<N>(kPositionCum.data(), k * kPositionStep) - 1 - kPositionAtStep[k] > 8) return false;
    }
    return true;
  }
};

// The encoder's interval and its output bits, which go out four bytes at a time into out, kept longer than what
// is written (used bytes) until End.
struct CLzari::Encoder {
  explicit Encoder(std::vector<uint8_t>& output) : out(output), used(output.size()) { out.resize(out.capacity()); }

  std::vector<uint8_t>& out;
  size_t used;
  Interval interval;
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
  explicit Decoder(BitInput bits) : input(bits) { offset = input.Take(M + 2); }

  BitInput input;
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
    const uint32_t lowStep = Divide(range * cumLow, totalReciprocal);
    const uint32_t highStep = Divide(range * cumHigh, totalReciprocal);
    high = low + (highStep << 15) - 1;
    low += lowStep << 15;
    offset -= lowStep;
    // Both steps at once: below the first bit where low and high differ (there is one: low's 15 bits after its
    // 17 are zeros, high's ones), the middle steps run as long as low has a 1 and high a 0. The bit that ends
    // them is the highest of those below that is not such a pair, and it ends up at the top.
    const uint32_t below = (1u << HighestBit(low ^ high)) - 1;
    const int count = 30 - HighestBit(~(low & ~high) & below);
    low = (low << count) & ~(1u << 31);
    high = ~(~high << count) | (1u << 31);
    offset = (offset << count) | input.Take(count);
    range = (highStep - lowStep) << count;
  }
  int Position() {
    static_assert(Tables::PositionStepsAreShort());
    constexpr uint64_t kTotalReciprocal = Reciprocal(Tables::kPositionCum[0]);
    const int position = Tables::PositionOf(Target(Tables::kPositionCum[0]));
    Narrow(Tables::kPositionCum[position], Tables::kPositionCum[position + 1], kTotalReciprocal);
    return position;
  }
};

CLzari::CLzari() { Reset(); }

CLzari::~CLzari() = default;

// Each run sets up the ring, trees and models it reads before it starts, so a reset only needs to let go of the
// output.
void CLzari::Reset() {
  m_matchPosition = 0;
  m_matchLength = 0;
  std::vector<uint8_t>().swap(m_out);
}

bool CLzari::CompressString(std::string_view text, std::vector<uint8_t>& out) {
  return CompressBuffer(text.data(), text.size(), out);
}

bool CLzari::CompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out) {
  // The header holds the length in 32 bits.
  if (length > std::numeric_limits<uint32_t>::max()) return false;
  return Run(&CLzari::Encode, data, length, out);
}

bool CLzari::DecompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out) {
  return Run(&CLzari::Decode, data, length, out);
}

// Hands the result over only when the whole run succeeded; either way the coder starts fresh afterwards.
bool CLzari::Run(bool (CLzari::*step)(const uint8_t*, size_t), const void* data, size_t length,
                 std::vector<uint8_t>& out) {
  bool ok = false;
  if (data != nullptr || length == 0) {
    try {
      ok = (this->*step)(static_cast<const uint8_t*>(data), length);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) out = std::move(m_out);
  Reset();
  return ok;
}

// ---- Encode and Decode ----

bool CLzari::Encode(const uint8_t* in, size_t length) {
  m_out.reserve(std::max<size_t>(300, length / 2));
  const uint32_t textLength = static_cast<uint32_t>(length);
  for (size_t k = 0; k < kHeaderSize; ++k) m_out.push_back(static_cast<uint8_t>(textLength >> (8 * k)));
  if (length == 0) return true;

  Encoder encoder{m_out};
  StartModel(true);
  InitTree();
  size_t inPos = 0;
  int s = 0;
  int r = N - F;
  // A fresh run's ring: spaces, then zeros, which matches may compare past the end of a short input.
  std::memset(m_textBuf, ' ', N - F);
  std::memset(m_textBuf + N - F, 0, sizeof m_textBuf - (N - F));
  int len = 0;
  for (; len < F && inPos < length; ++len) m_textBuf[r + len] = in[inPos++];
  unsigned long textSize = static_cast<unsigned long>(len);
  unsigned long printCount = 0;
  // Only the last insertion before a symbol is coded needs its match, which only the walk finds; the others
  // mostly go between the neighbours of the string before.
  const auto insert = [this](int at, bool last) {
    if (last) {
      InsertNode<true>(at);
    } else if (!InsertBetweenNeighbours(at)) {
      InsertNode<false>(at);
    }
  };
  for (int i = 1; i <= F; ++i) InsertNode<false>(r - i);
  InsertNode<true>(r);
  do {
    if (m_matchLength > len) m_matchLength = len;
    if (m_matchLength <= THRESHOLD) {
      m_matchLength = 1;
      EncodeChar(encoder, m_textBuf[r]);
    } else {
      EncodeChar(encoder, 255 - THRESHOLD + m_matchLength);
      const uint16_t* cum = Tables::kPositionCum.data() + m_matchPosition - 1;
      encoder.Narrow(cum[0], cum[1], Tables::kPositionCum[0]);
    }
    const int lastMatchLength = m_matchLength;
    int i = 0;
    for (; i < lastMatchLength && inPos < length; ++i) {
      const uint8_t c = in[inPos++];
      DeleteNode(s);
      m_textBuf[s] = c;
      if (s < F - 1) m_textBuf[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      insert(r, i + 1 == lastMatchLength);
    }
    if ((textSize += static_cast<unsigned long>(i)) > printCount) {
      if (m_printProgress) std::printf("%12ld\r", static_cast<long>(textSize));
      printCount += 1024;
    }
    while (i++ < lastMatchLength) {
      DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len == 0) continue;
      insert(r, i == lastMatchLength);
    }
  } while (len > 0);
  encoder.End();
  if (m_printProgress) {
    std::printf("In : %uu bytes\n", static_cast<unsigned>(textSize));
    std::printf("Out: %uu bytes\n", static_cast<unsigned>(m_out.size()));
    std::printf("Out/In: %.3f\n", static_cast<double>(m_out.size()) / static_cast<double>(textSize));
  }
  return true;
}

// The ring is not kept: the last N bytes of the output are the ring, and before them stand the bytes of a fresh
// run's ring (N - F spaces, and zeros before those).
LZARI_DECODER_CLONES bool CLzari::Decode(const uint8_t* data, size_t length) {
  if (length < kHeaderSize) {
    if (m_printProgress) std::printf("\n%s\n", "Read Error");
    return false;
  }
  const size_t textSize = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 |
                          static_cast<size_t>(data[2]) << 16 | static_cast<size_t>(data[3]) << 24;
  if (textSize > m_maxDecodedLength) return false;
  if (textSize == 0) return true;
  const uint64_t bitLimit = 8 * static_cast<uint64_t>(length - kHeaderSize) + kMaxBitsPastEnd;
  // Sized once: decoding never allocates per byte, and stops exactly at the declared length.
  m_out.resize(textSize);
  uint8_t* out = m_out.data();

  Decoder decoder{BitInput(data + kHeaderSize, length - kHeaderSize)};
  StartModel(false);
  size_t count = 0;
  unsigned long printCount = 0;
  // The total grows by one with each symbol until the counts are halved, which the total itself foretells: it
  // and its reciprocal are kept apart from the model, whose stores the next symbol's total would wait for.
  uint32_t total = m_model.symCum[0];
  uint64_t totalReciprocal = Reciprocal(total);
  while (count < textSize) {
    const uint64_t nextReciprocal = Reciprocal(total + 1);
    const Found found = FindSymbol(decoder.Target(total));
    const int sym = found.sym;
    decoder.Narrow(found.cumHigh, found.cumLow, totalReciprocal);
    const int c = m_model.symToChar[sym];
    const bool halves = total >= MAX_CUM;
    UpdateModel<false>(sym);
    if (halves) [[unlikely]] {
      total = m_model.symCum[0];
      totalReciprocal = Reciprocal(total);
    } else {
      ++total;
      totalReciprocal = nextReciprocal;
    }
    if (c < 256) {
      out[count++] = static_cast<uint8_t>(c);
    } else {
      const size_t distance = static_cast<size_t>(decoder.Position()) + 1;
      const size_t copy = std::min<size_t>(c - 255 + THRESHOLD, textSize - count);
      uint8_t* to = out + count;
      if (distance <= count) {
        const uint8_t* from = to - distance;
        if (distance >= copy) {
          std::memcpy(to, from, copy);
        } else {
          for (size_t k = 0; k < copy; ++k) to[k] = from[k];
        }
      } else {
        for (size_t k = 0; k < copy; ++k) {
          const ptrdiff_t at = static_cast<ptrdiff_t>(count + k) - static_cast<ptrdiff_t>(distance);
          to[k] = at >= 0 ? out[at] : at >= -(N - F) ? ' ' : 0;
        }
      }
      count += copy;
    }
    if (decoder.input.Taken() > bitLimit) return false;
    if (count > printCount) {
      if (m_printProgress) std::printf("%12lu\r", static_cast<unsigned long>(count));
      printCount += 1024;
    }
  }
  if (m_printProgress) std::printf("%12lu\n", static_cast<unsigned long>(count));
  return true;
}

// ---- LZSS with multiple binary trees ----

void CLzari::InitTree() {
  m_child[NIL][0] = m_child[NIL][1] = NIL;
  for (int i = N + 1; i <= N + 256; ++i) m_child[i][1] = NIL;
  for (int i = 0; i < N; ++i) m_dad[i] = NIL;
}

// m_child[p][0] in the low half, m_child[p][1] in the high half.
inline uint32_t CLzari::ChildrenOf(int p) const {
  uint16_t pair[2];
  std::memcpy(pair, m_child[p], sizeof pair);
  return pair[0] | static_cast<uint32_t>(pair[1]) << 16;
}

namespace {

// 16 bytes of a string, as two words in memory order.
struct Window {
  uint64_t first;
  uint64_t second;
};

inline Window WindowAt(const uint8_t* at) {
  Window window;
  std::memcpy(&window.first, at, 8);
  std::memcpy(&window.second, at + 8, 8);
  return window;
}

// Words compared as numbers in the order of their bytes in memory.
inline uint64_t Ordered(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}
// The number of leading bytes two different words share in memory order, from their nonzero difference.
inline int SharedBytes(uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(differ) / 8;
  return std::countl_zero(differ) / 8;
}

// The selections of the walk down a tree, each group by conditional moves after one comparison: the walk turns
// either way by chance, and GCC makes such selections into branches even when told so, which are then
// mispredicted half the time.

// With d == 0: d = d2 and i = i2.
inline void TakeSecondIfZero(uint64_t& d, uint32_t& i, uint64_t d2, uint32_t i2) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm("test %[d], %[d]\n\tcmovz %[d2], %[d]\n\tcmovz %[i2], %[i]"
      : [d] "+&r"(d), [i] "+r"(i)
      : [d2] "r"(d2), [i2] "r"(i2)
      : "cc");
#else
  const bool zero = d == 0;
  d = zero ? d2 : d;
  i = zero ? i2 : i;
#endif
}

// With the key above the node, both 128-bit numbers of a high and a low word: below = i and next = right;
// otherwise above = i and next = left. Returns whether it turned right. One subtraction with borrow orders both
// words at once, so that the turn waits on the node's bytes only for it.
inline bool Turn(uint64_t keyHigh, uint64_t keyLow, uint64_t nodeHigh, uint64_t nodeLow, uint32_t i, uint32_t& below,
                 uint32_t& above, uint64_t& next, uint64_t left, uint64_t right) {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  bool turnRight;
  next = left;
  asm("cmp %[keyLow], %[nodeLow]\n\tsbb %[keyHigh], %[nodeHigh]\n\t"
      "cmovc %[i], %[below]\n\tcmovnc %[i], %[above]\n\tcmovc %[right], %[next]"
      : [nodeHigh] "+&r"(nodeHigh), [below] "+r"(below), [above] "+r"(above), [next] "+r"(next), "=@ccc"(turnRight)
      : [nodeLow] "r"(nodeLow), [keyLow] "r"(keyLow), [keyHigh] "r"(keyHigh), [i] "r"(i), [right] "r"(right));
  return turnRight;
#else
  const bool turnRight = keyHigh != nodeHigh ? keyHigh > nodeHigh : keyLow > nodeLow;
  below = turnRight ? i : below;
  above = turnRight ? above : i;
  next = turnRight ? right : left;
  return turnRight;
#endif
}

}  // namespace

// Inserts the F-byte string at r into its tree; with kMatch, leaves the longest match (the nearest among equally
// long ones on the way down) in m_matchPosition / m_matchLength, which only the last insertion before a symbol
// is coded needs. A full-length match replaces the older node (and is left as the match either way). The nodes
// last passed on either side are the string's neighbours, kept for the next insertion.
// Each tree is ordered by its strings, so every string below a node shares with the key at least the shorter
// of the prefixes the key shares with the nearest nodes passed on either side; those bytes are not compared
// again. 16 bytes are compared at once, from the bound known two nodes earlier, so that reading them need not
// wait for the two comparisons before (a bound one node old left each node's read waiting on the count of shared
// bytes at the node before); which way the walk turns is selected, not branched on, as it cannot be
// foretold.
template <bool kMatch>
void CLzari::InsertNode(int r) {
  const uint8_t* key = &m_textBuf[r];
  uint64_t p = N + 1 + key[0];
  // The bytes shared with the nodes last passed on either side, over 12 bits of the node.
  uint32_t sharedBelow = 1 << 12;
  uint32_t sharedAbove = 1 << 12;
  uint32_t from = 1;
  uint32_t pending = 1;  // the bound for the node after next
  // The nodes' strings from the bound on: each node's bytes are then read by its index alone.
  const uint8_t* nodeText = m_textBuf + from;
  // The match length above the position's complement, so that one maximum picks the longest and nearest.
  uint32_t best = THRESHOLD << 12 | (N - 1);
  const uint32_t complement = ~static_cast<uint32_t>(r);
  m_child[r][0] = m_child[r][1] = NIL;
  uint64_t next = m_child[p][1];
  bool right = true;
  while (next != NIL) {
    p = next;
    const uint32_t children = ChildrenOf(static_cast<int>(p));
    const Window keyWindow = WindowAt(key + from);
    // Each word by one read from the base and the index (and a displacement), with no addition before it; a
    // second base for the second word cost a register that the walk then had to keep on the stack.
    Window window;
    std::memcpy(&window.first, nodeText + p, 8);
    std::memcpy(&window.second, nodeText + p + 8, 8);
    uint64_t keyHigh = Ordered(keyWindow.first);
    uint64_t keyLow = Ordered(keyWindow.second);
    uint64_t nodeHigh = Ordered(window.first);
    uint64_t nodeLow = Ordered(window.second);
    uint64_t differ = keyWindow.first ^ window.first;
    uint32_t i = from;
    TakeSecondIfZero(differ, i, keyWindow.second ^ window.second, from + 8);
    if (differ == 0) {
      // Rare: the strings agree on all 16 bytes read.
      uint64_t a = 0;
      uint64_t b = 0;
      for (i += 8; i < F; i += 8) {
        std::memcpy(&a, key + i, 8);
        std::memcpy(&b, &m_textBuf[p + i], 8);
        if (a != b) break;
      }
      if (i >= F) return ReplaceNode(r, static_cast<int>(p));
      differ = a ^ b;
      keyHigh = Ordered(a);
      nodeHigh = Ordered(b);
      keyLow = nodeLow = 0;
    }
    i += SharedBytes(differ);
    if (i >= F) return ReplaceNode(r, static_cast<int>(p));
    from = pending;
    pending = std::min(sharedBelow, sharedAbove) >> 12;
    nodeText = m_textBuf + from;
    right = Turn(keyHigh, keyLow, nodeHigh, nodeLow, i << 12 | static_cast<uint32_t>(p), sharedBelow, sharedAbove, next,
                 children & 0xFFFFu, children >> 16);
    if constexpr (kMatch) best = std::max(best, i << 12 | ((static_cast<uint32_t>(p) + complement) & (N - 1)));
  }
  m_child[p][right ? 1 : 0] = static_cast<uint16_t>(r);
  m_dad[r] = static_cast<uint16_t>(p);
  m_below = sharedBelow;
  m_above = sharedAbove;
  if constexpr (kMatch) {
    m_matchLength = best >> 12 > THRESHOLD ? static_cast<int>(best >> 12) : 0;
    m_matchPosition = static_cast<int>((N - 1) - (best & (N - 1)));
  }
}

// The nearest node above x that has x in its subtree on the side opposite kSide: where x has no child on side
// kSide, its neighbour on that side. A tree's head (above NIL) where there is none.
template <int kSide>
inline int CLzari::NextUp(int x) const {
  int up = m_dad[x];
  while (up < N && m_child[up][kSide] == x) {
    x = up;
    up = m_dad[x];
  }
  return up;
}

// The string at r goes between the neighbours of the string before it, one byte on, where that is where a walk
// from the root would put it. Each neighbour that shared at least two bytes with the string before shares one
// fewer with this one and stays on its side; if no node stands between the two in the tree, one of them has no
// child towards the other, and that place is the string's. The encoder inserts every string one byte after the
// one before, each after a walk from the root or through here.
bool CLzari::InsertBetweenNeighbours(int r) {
  if (std::min(m_below, m_above) < 2u << 12) return false;
  const int below = static_cast<int>((m_below + 1) & (N - 1));
  const int above = static_cast<int>((m_above + 1) & (N - 1));
  // Either may have been deleted or replaced since: such a node has no parent and is no one's, so the way up
  // below never reaches the other.
  int parent;
  int side;
  if (m_child[below][1] == NIL) {
    if (NextUp<1>(below) != above) return false;
    parent = below;
    side = 1;
  } else {
    if (m_child[above][0] != NIL || NextUp<0>(above) != below) return false;
    parent = above;
    side = 0;
  }
  m_child[r][0] = m_child[r][1] = NIL;
  m_child[parent][side] = static_cast<uint16_t>(r);
  m_dad[r] = static_cast<uint16_t>(parent);
  m_below = ((m_below & ~uint32_t{N - 1}) - (1u << 12)) | static_cast<uint32_t>(below);
  m_above = ((m_above & ~uint32_t{N - 1}) - (1u << 12)) | static_cast<uint32_t>(above);
  return true;
}

// The node r takes the place of p, whose string equals its own in all F bytes; r's match is p in full. The next
// string's neighbours are then not known.
void CLzari::ReplaceNode(int r, int p) {
  m_below = m_above = 0;
  m_matchLength = F;
  m_matchPosition = (r - p) & (N - 1);
  m_dad[r] = m_dad[p];
  m_child[r][0] = m_child[p][0];
  m_child[r][1] = m_child[p][1];
  m_dad[m_child[p][0]] = static_cast<uint16_t>(r);
  m_dad[m_child[p][1]] = static_cast<uint16_t>(r);
  uint16_t* parent = m_child[m_dad[p]];
  parent[parent[1] == p ? 1 : 0] = static_cast<uint16_t>(r);
  m_dad[p] = NIL;
}

// Inlined into the encoder's loop: most deletions end at their first checks, and a call there cost about 2%.
[[gnu::always_inline]] inline void CLzari::DeleteNode(int p) {
  if (m_dad[p] == NIL) return;
  int q;
  if (m_child[p][1] == NIL) {
    q = m_child[p][0];
  } else if (m_child[p][0] == NIL) {
    q = m_child[p][1];
  } else {
    q = m_child[p][0];
    if (m_child[q][1] != NIL) {
      do {
        q = m_child[q][1];
      } while (m_child[q][1] != NIL);
      m_child[m_dad[q]][1] = m_child[q][0];
      m_dad[m_child[q][0]] = m_dad[q];
      m_child[q][0] = m_child[p][0];
      m_dad[m_child[p][0]] = static_cast<uint16_t>(q);
    }
    m_child[q][1] = m_child[p][1];
    m_dad[m_child[p][1]] = static_cast<uint16_t>(q);
  }
  m_dad[q] = m_dad[p];
  uint16_t* parent = m_child[m_dad[p]];
  parent[parent[1] == p ? 1 : 0] = static_cast<uint16_t>(q);
  m_dad[p] = NIL;
}

// ---- Models ----

// The decoder never maps characters to symbols.
void CLzari::StartModel(bool encoder) {
  std::memcpy(&m_model, &Tables::kFreshModel, encoder ? sizeof m_model : offsetof(Model, charToSym));
  m_firstOfFreq[1] = 1;
}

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
  const int sym = FirstAtMost<N_CHAR>(m_model.symCum, target);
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

void CLzari::EncodeChar(Encoder& encoder, int ch) {
  const int sym = m_model.charToSym[ch];
  encoder.Narrow(m_model.symCum[sym - 1], m_model.symCum[sym], m_model.symCum[0]);
  UpdateModel<true>(sym);
}
