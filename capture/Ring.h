// The shared-memory ring that carries frames between the capture driver and the library: a header of position
// words and 256 blocks of records. Both sides keep the same rules; each writes only its own position words (the
// writer the write words, the reader the read words) and both write the wrapped word. Every word and record head
// is checked before use, so a damaged ring is reported (damaged := true) and never read past its end.
#pragma once

#include <cstdint>

constexpr uint32_t kRingBlockCount = 256;
constexpr uint32_t kRingBlockSize = 4096;
constexpr uint32_t kRingHeaderSize = 36;
constexpr uint32_t kRingSize = kRingHeaderSize + kRingBlockCount * kRingBlockSize;  // 1,048,612 bytes
constexpr uint32_t kRingRecordMagic = 0x4E560000;
constexpr uint32_t kRingRecordHead = 10;
constexpr uint32_t kRingMaxFrame = kRingBlockSize - kRingRecordHead;  // 4,086 bytes
constexpr uint8_t kRingOwnKind = 8;
constexpr uint8_t kRingOwnFlag = 4;
constexpr uint8_t kRingKindNoForward = 4;

// Byte offsets of the header words.
constexpr uint32_t kRingWrapped = 0;
constexpr uint32_t kRingWriteBlock = 4;
constexpr uint32_t kRingWriteOffset = 8;
constexpr uint32_t kRingReadBlock = 12;
constexpr uint32_t kRingReadOffset = 16;

// Byte offsets inside a record.
constexpr uint32_t kRecordMagic = 0;
constexpr uint32_t kRecordLength = 4;
constexpr uint32_t kRecordKind = 8;
constexpr uint32_t kRecordFlag = 9;

struct RingPosition {
  uint32_t wrapped = 0;
  uint32_t writeBlock = 0;
  uint32_t writeOffset = 0;
  uint32_t readBlock = 0;
  uint32_t readOffset = 0;
};

// Writer side. A frame of the library's own carries kind 8 and flag 4; the driver writes its own kinds.
bool RingWritePacket(const uint8_t* frame, uint32_t length, uint8_t* ring, bool* damaged = nullptr);
bool RingWriteRecord(uint8_t* ring, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag,
                     bool* damaged = nullptr);
// Copies a whole received record (head included) into ring.
bool RingForwardRecord(uint8_t* ring, const uint8_t* record, bool* damaged = nullptr);
bool RingAdvanceWriteBlock(uint8_t* ring, bool* damaged = nullptr);

// Reader side. The record stays in the ring until RingReleaseRecord clears its head.
uint8_t* RingReadNext(uint8_t* ring, bool* damaged = nullptr);
bool RingAdvanceReadBlock(uint8_t* ring, bool* damaged = nullptr);
void RingReleaseRecord(uint8_t* record);
uint32_t RingRecordLength(const uint8_t* record);

// Whole-header access for the device's set-up and for tests.
RingPosition RingGetPosition(const uint8_t* ring);
void RingSetPosition(uint8_t* ring, const RingPosition& position);
