#include "capture/Ring.h"

#include <atomic>
#include <cstring>

namespace {

// Header words are shared with the other side without a lock: positions are published with release stores and
// read with acquire loads, so a record's bytes are complete before the position that covers them is seen.
std::atomic_ref<uint32_t> Word(uint8_t* ring, uint32_t offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(ring + offset));
}

uint32_t Load32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void Store32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, sizeof value); }

uint8_t* BlockAt(uint8_t* ring, uint32_t block) { return ring + kRingHeaderSize + block * kRingBlockSize; }

void Mark(bool* damaged) {
  if (damaged) *damaged = true;
}

struct WriterView {
  uint32_t wrapped;
  uint32_t writeBlock;
  uint32_t writeOffset;
  uint32_t readBlock;
};

// The writer's own words first, then the reader's: the reader clears wrapped after it moved its block, so a writer
// that sees wrapped cleared also sees the reader's new block.
bool LoadWriter(uint8_t* ring, WriterView& view, bool* damaged) {
  view.writeBlock = Word(ring, kRingWriteBlock).load(std::memory_order_relaxed);
  view.writeOffset = Word(ring, kRingWriteOffset).load(std::memory_order_relaxed);
  view.wrapped = Word(ring, kRingWrapped).load(std::memory_order_acquire);
  view.readBlock = Word(ring, kRingReadBlock).load(std::memory_order_acquire);
  if (view.wrapped > 1 || view.writeBlock >= kRingBlockCount || view.writeOffset > kRingBlockSize ||
      view.readBlock >= kRingBlockCount) {
    Mark(damaged);
    return false;
  }
  return true;
}

void MoveWriter(uint8_t* ring, WriterView& view, uint32_t block, bool wraps) {
  // Offset before block: a reader never pairs the new block with the old block's offset.
  Word(ring, kRingWriteOffset).store(0, std::memory_order_release);
  if (wraps) Word(ring, kRingWrapped).store(1, std::memory_order_release);
  Word(ring, kRingWriteBlock).store(block, std::memory_order_release);
  view.writeBlock = block;
  view.writeOffset = 0;
  if (wraps) view.wrapped = 1;
}

bool AdvanceWriter(uint8_t* ring, WriterView& view) {
  // The rest of the block may hold an old record from an earlier round; end the block so no reader takes it.
  if (view.writeOffset + kRingRecordHead <= kRingBlockSize) {
    std::memset(BlockAt(ring, view.writeBlock) + view.writeOffset, 0, 8);
  }
  const uint32_t next = view.writeBlock + 1;
  if (!view.wrapped) {
    if (next < kRingBlockCount) {
      MoveWriter(ring, view, next, false);
      return true;
    }
    if (view.readBlock > 0) {
      MoveWriter(ring, view, 0, true);
      return true;
    }
  } else if (next < view.readBlock) {
    MoveWriter(ring, view, next, false);
    return true;
  }
  Word(ring, kRingWriteOffset).store(kRingBlockSize, std::memory_order_release);
  view.writeOffset = kRingBlockSize;
  return false;
}

// head holds the record's first 10 bytes as they are to be written; frame its body.
bool WriteRaw(uint8_t* ring, const uint8_t* head, const uint8_t* frame, uint32_t frameLength, bool* damaged) {
  WriterView view;
  if (!LoadWriter(ring, view, damaged)) return false;
  const uint32_t total = frameLength + kRingRecordHead;
  if (view.writeOffset + total > kRingBlockSize && !AdvanceWriter(ring, view)) return false;
  uint8_t* p = BlockAt(ring, view.writeBlock) + view.writeOffset;
  if (frameLength) std::memcpy(p + kRingRecordHead, frame, frameLength);
  // The head is completed after the frame and before the write offset moves past it.
  std::memcpy(p + kRecordLength, head + kRecordLength, 4);
  p[kRecordFlag] = head[kRecordFlag];
  std::memcpy(p + kRecordMagic, head + kRecordMagic, 4);
  p[kRecordKind] = head[kRecordKind];
  Word(ring, kRingWriteOffset).store(view.writeOffset + total, std::memory_order_release);
  return true;
}

struct ReaderView {
  uint32_t wrapped;
  uint32_t writeBlock;
  uint32_t writeOffset;
  uint32_t readBlock;
  uint32_t readOffset;
};

// The write block is read on both sides of the write offset, so the pair belongs together; the only stale pair
// possible is (old block, 0), which reads as "nothing new yet".
bool LoadReader(uint8_t* ring, ReaderView& view, bool* damaged) {
  bool steady = false;
  for (int attempt = 0; attempt < 16 && !steady; ++attempt) {
    view.writeBlock = Word(ring, kRingWriteBlock).load(std::memory_order_acquire);
    view.writeOffset = Word(ring, kRingWriteOffset).load(std::memory_order_acquire);
    steady = Word(ring, kRingWriteBlock).load(std::memory_order_acquire) == view.writeBlock;
  }
  if (!steady) return false;
  view.wrapped = Word(ring, kRingWrapped).load(std::memory_order_acquire);
  view.readBlock = Word(ring, kRingReadBlock).load(std::memory_order_relaxed);
  view.readOffset = Word(ring, kRingReadOffset).load(std::memory_order_relaxed);
  if (view.wrapped > 1 || view.writeBlock >= kRingBlockCount || view.writeOffset > kRingBlockSize ||
      view.readBlock >= kRingBlockCount || view.readOffset > kRingBlockSize) {
    Mark(damaged);
    return false;
  }
  return true;
}

void MoveReader(uint8_t* ring, ReaderView& view, uint32_t block, uint32_t offset, bool clearWrapped) {
  Word(ring, kRingReadOffset).store(offset, std::memory_order_release);
  Word(ring, kRingReadBlock).store(block, std::memory_order_release);
  if (clearWrapped) Word(ring, kRingWrapped).store(0, std::memory_order_release);
  view.readBlock = block;
  view.readOffset = offset;
  if (clearWrapped) view.wrapped = 0;
}

bool AdvanceReader(uint8_t* ring, ReaderView& view) {
  const uint32_t next = view.readBlock + 1;
  const bool writerAtStart = view.writeBlock == 0 && view.writeOffset == 0;
  if (!view.wrapped) {
    if (next == view.writeBlock && view.writeOffset == 0) return false;  // nothing written there yet
    if (next < kRingBlockCount) {
      MoveReader(ring, view, next, 0, false);
      return true;
    }
    if (writerAtStart) return false;
    MoveReader(ring, view, 0, 0, false);
    return true;
  }
  if (next < kRingBlockCount) {
    MoveReader(ring, view, next, 0, false);
    return true;
  }
  if (writerAtStart) {
    Word(ring, kRingReadOffset).store(kRingBlockSize, std::memory_order_release);
    view.readOffset = kRingBlockSize;
    return false;
  }
  MoveReader(ring, view, 0, 0, true);
  return true;
}

// The record at the read position, when it is whole: right magic, a length that covers its head and stays in the
// block, and (in the writer's block) nothing beyond what the writer has published.
uint8_t* TakeAt(uint8_t* ring, ReaderView& view, bool* damaged) {
  if (view.readOffset + kRingRecordHead > kRingBlockSize) return nullptr;
  uint8_t* head = BlockAt(ring, view.readBlock) + view.readOffset;
  if (Load32(head + kRecordMagic) != kRingRecordMagic) return nullptr;
  const uint32_t total = Load32(head + kRecordLength);
  const uint32_t limit = view.readBlock == view.writeBlock && !view.wrapped ? view.writeOffset : kRingBlockSize;
  if (total < kRingRecordHead || total > limit - view.readOffset) {
    Mark(damaged);
    return nullptr;
  }
  view.readOffset += total;
  Word(ring, kRingReadOffset).store(view.readOffset, std::memory_order_release);
  return head;
}

}  // namespace

bool RingWriteRecord(uint8_t* ring, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag, bool* damaged) {
  if (length > kRingMaxFrame) return false;
  uint8_t head[kRingRecordHead];
  Store32(head + kRecordMagic, kRingRecordMagic);
  Store32(head + kRecordLength, length + kRingRecordHead);
  head[kRecordKind] = kind;
  head[kRecordFlag] = flag;
  return WriteRaw(ring, head, frame, length, damaged);
}

bool RingWritePacket(const uint8_t* frame, uint32_t length, uint8_t* ring, bool* damaged) {
  return RingWriteRecord(ring, frame, length, kRingOwnKind, kRingOwnFlag, damaged);
}

bool RingForwardRecord(uint8_t* ring, const uint8_t* record, bool* damaged) {
  const uint32_t total = Load32(record + kRecordLength);
  if (Load32(record + kRecordMagic) != kRingRecordMagic || total < kRingRecordHead || total > kRingBlockSize) {
    return false;
  }
  return WriteRaw(ring, record, record + kRingRecordHead, total - kRingRecordHead, damaged);
}

bool RingAdvanceWriteBlock(uint8_t* ring, bool* damaged) {
  WriterView view;
  return LoadWriter(ring, view, damaged) && AdvanceWriter(ring, view);
}

uint8_t* RingReadNext(uint8_t* ring, bool* damaged) {
  ReaderView view;
  if (!LoadReader(ring, view, damaged)) return nullptr;
  if (view.readBlock == view.writeBlock && view.readOffset >= view.writeOffset) return nullptr;
  if (uint8_t* record = TakeAt(ring, view, damaged)) return record;
  if (view.readBlock == view.writeBlock && !view.wrapped) {
    // Inside the writer's block the only place to go is the writer's position. A block marked full may end
    // early; anywhere else a record was due.
    if (view.writeOffset != kRingBlockSize) Mark(damaged);
    MoveReader(ring, view, view.readBlock, view.writeOffset, false);
    return nullptr;
  }
  if (!AdvanceReader(ring, view)) return nullptr;
  if (uint8_t* record = TakeAt(ring, view, damaged)) return record;
  // Resynchronise: everything not yet read is skipped.
  Mark(damaged);
  MoveReader(ring, view, view.writeBlock, view.writeOffset, view.wrapped != 0);
  return nullptr;
}

bool RingAdvanceReadBlock(uint8_t* ring, bool* damaged) {
  ReaderView view;
  return LoadReader(ring, view, damaged) && AdvanceReader(ring, view);
}

void RingReleaseRecord(uint8_t* record) { std::memset(record, 0, 8); }

uint32_t RingRecordLength(const uint8_t* record) { return Load32(record + kRecordLength); }

RingPosition RingGetPosition(const uint8_t* ring) {
  uint8_t* words = const_cast<uint8_t*>(ring);
  RingPosition position;
  position.wrapped = Word(words, kRingWrapped).load(std::memory_order_acquire);
  position.writeBlock = Word(words, kRingWriteBlock).load(std::memory_order_acquire);
  position.writeOffset = Word(words, kRingWriteOffset).load(std::memory_order_acquire);
  position.readBlock = Word(words, kRingReadBlock).load(std::memory_order_acquire);
  position.readOffset = Word(words, kRingReadOffset).load(std::memory_order_acquire);
  return position;
}

void RingSetPosition(uint8_t* ring, const RingPosition& position) {
  Word(ring, kRingWrapped).store(position.wrapped, std::memory_order_release);
  Word(ring, kRingWriteBlock).store(position.writeBlock, std::memory_order_release);
  Word(ring, kRingWriteOffset).store(position.writeOffset, std::memory_order_release);
  Word(ring, kRingReadBlock).store(position.readBlock, std::memory_order_release);
  Word(ring, kRingReadOffset).store(position.readOffset, std::memory_order_release);
}
