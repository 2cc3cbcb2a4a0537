// Frames of every length from 0 to 4,086 bytes written into a clean ring and read back in any interleaving: the
// reader gets exactly the frames whose write succeeded, in order and unchanged, and the ring is never reported
// damaged. Input: the block both sides start in, then two bytes per step: a write of a frame whose length is
// the step's value modulo 4,087 (kind and flag from its top bits), or a read when the low bit of the first
// byte is set.
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "capture/Ring.h"

namespace {

struct Written {
  uint32_t length;
  uint8_t kind;
  uint8_t flag;
  uint8_t fill;
};

// A frame of one byte value, its number in the first byte: enough to tell frames and their ends apart.
void Fill(uint8_t* frame, const Written& w) {
  std::memset(frame, w.fill ^ 0x5A, w.length);
  if (w.length > 0) frame[0] = w.fill;
}

void CheckRecord(const uint8_t* record, const Written& w) {
  if (RingRecordLength(record) != w.length + kRingRecordHead || record[kRecordKind] != w.kind ||
      record[kRecordFlag] != w.flag)
    __builtin_trap();
  static uint8_t expected[kRingMaxFrame];
  Fill(expected, w);
  if (std::memcmp(record + kRingRecordHead, expected, w.length) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Exactly the ring's size, so that a sanitizer sees any access past its end. Each input cleans the header and
  // the blocks it wrote.
  static std::vector<uint8_t> ring(kRingSize);
  bool touched[kRingBlockCount] = {};
  struct Clean {
    bool* touched;
    ~Clean() {
      std::memset(ring.data(), 0, kRingHeaderSize);
      for (uint32_t b = 0; b < kRingBlockCount; ++b) {
        if (touched[b]) std::memset(ring.data() + kRingHeaderSize + b * kRingBlockSize, 0, kRingBlockSize);
      }
    }
  } clean{touched};
  RingPosition start;
  start.writeBlock = start.readBlock = data[0];
  RingSetPosition(ring.data(), start);
  ++data, --size;

  std::deque<Written> unread;
  static uint8_t frame[kRingMaxFrame];
  uint8_t fill = 0;
  bool damaged = false;
  for (; size >= 2; data += 2, size -= 2) {
    const uint16_t step = static_cast<uint16_t>(data[0] | data[1] << 8);
    if (step & 1) {
      uint8_t* record = RingReadNext(ring.data(), &damaged);
      if (unread.empty() != (record == nullptr)) __builtin_trap();
      if (!record) continue;
      CheckRecord(record, unread.front());
      unread.pop_front();
      RingReleaseRecord(record);
    } else {
      const Written w{static_cast<uint32_t>((step >> 1) % (kRingMaxFrame + 1)), static_cast<uint8_t>(data[1] >> 4),
                      static_cast<uint8_t>(data[1] >> 6), fill++};
      Fill(frame, w);
      if (RingWriteRecord(ring.data(), frame, w.length, w.kind, w.flag, &damaged)) unread.push_back(w);
      touched[RingGetPosition(ring.data()).writeBlock % kRingBlockCount] = true;
    }
    if (damaged) __builtin_trap();
  }
  // Whatever is left comes out in order.
  while (uint8_t* record = RingReadNext(ring.data(), &damaged)) {
    if (unread.empty()) __builtin_trap();
    CheckRecord(record, unread.front());
    unread.pop_front();
    RingReleaseRecord(record);
  }
  if (damaged || !unread.empty()) __builtin_trap();
  return 0;
}
