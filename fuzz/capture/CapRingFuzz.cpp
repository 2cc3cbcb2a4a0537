// Reads a ring whose header words and records come from the input, forwards what it takes into a second ring and
// writes into the damaged one: nothing may be read or written outside either ring or across a block end.
// Input: 20 bytes of header words, then bytes laid at the reader's position and at the start of the next block.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "capture/Ring.h"

namespace {

void CheckInside(const uint8_t* ring, const uint8_t* record) {
  if (record < ring + kRingHeaderSize || record >= ring + kRingSize) std::abort();
  const size_t offset = static_cast<size_t>(record - ring - kRingHeaderSize) % kRingBlockSize;
  const uint32_t length = RingRecordLength(record);
  if (length < kRingRecordHead || offset + length > kRingBlockSize) std::abort();
}

void Lay(uint8_t* ring, uint32_t block, uint32_t offset, const uint8_t* data, size_t size) {
  if (block >= kRingBlockCount || offset > kRingBlockSize) return;
  const size_t start = kRingHeaderSize + static_cast<size_t>(block) * kRingBlockSize + offset;
  std::memcpy(ring + start, data, std::min(size, kRingSize - start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  // Exactly the ring's size each, so that a sanitizer sees any access past the end; cleared for every input.
  static uint8_t ring[kRingSize];
  static uint8_t target[kRingSize];
  std::memset(ring, 0, sizeof ring);
  std::memset(target, 0, sizeof target);
  std::memcpy(ring, data, 20);
  const RingPosition position = RingGetPosition(ring);
  Lay(ring, position.readBlock, position.readOffset, data + 20, size - 20);
  Lay(ring, (position.readBlock + 1) % kRingBlockCount, 0, data + 20, size - 20);

  for (int i = 0; i < 64; ++i) {
    bool damaged = false;
    uint8_t* record = RingReadNext(ring, &damaged);
    if (!record) break;
    CheckInside(ring, record);
    if (RingForwardRecord(target, record)) {
      uint8_t* copy = RingReadNext(target);
      if (!copy || std::memcmp(copy, record, RingRecordLength(record)) != 0) std::abort();
      RingReleaseRecord(copy);
    }
    RingReleaseRecord(record);
  }
  const uint8_t frame[64] = {};
  for (int i = 0; i < 4; ++i) RingWritePacket(frame, sizeof frame, ring);
  const RingPosition after = RingGetPosition(ring);
  if (after.writeOffset > kRingBlockSize && after.writeOffset != position.writeOffset) std::abort();
  return 0;
}
