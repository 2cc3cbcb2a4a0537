// Decompression, with the decoder's second build for processors that count leading zeros in one step.
#include "common/codec/Lzari.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/codec/LzariCoder.h"
#include "common/codec/LzariModel.h"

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

// The decoder reads 17 bits ahead; the encoder's end code and padding cover all but at most 15 of them, so a
// whole stream is never read more than two bytes past its end. Reading further means the stream was cut.
constexpr uint64_t kMaxBitsPastEnd = 16;

}  // namespace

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

  Decoder decoder{lzari::BitInput(data + kHeaderSize, length - kHeaderSize)};
  StartModel(false);
  size_t count = 0;
  unsigned long printCount = 0;
  // The total grows by one with each symbol until the counts are halved, which the total itself foretells: it
  // and its reciprocal are kept apart from the model, whose stores the next symbol's total would wait for.
  uint32_t total = m_model.symCum[0];
  uint64_t totalReciprocal = lzari::Reciprocal(total);
  while (count < textSize) {
    const uint64_t nextReciprocal = lzari::Reciprocal(total + 1);
    const Found found = FindSymbol(decoder.Target(total));
    const int sym = found.sym;
    decoder.Narrow(found.cumHigh, found.cumLow, totalReciprocal);
    const int c = m_model.symToChar[sym];
    const bool halves = total >= MAX_CUM;
    UpdateModel<false>(sym);
    if (halves) [[unlikely]] {
      total = m_model.symCum[0];
      totalReciprocal = lzari::Reciprocal(total);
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
