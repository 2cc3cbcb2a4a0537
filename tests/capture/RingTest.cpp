// The ring rules from both sides: record lengths around the block end, a full ring, wrap-around, damaged header
// words and record heads, forwarding.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <ostream>
#include <random>
#include <vector>

#include "capture/Ring.h"

namespace {

// Plays both writer and reader on one ring in ordinary memory, on a single thread, so each step
// can be checked exactly. A zero-filled buffer serves as an empty ring with both sides at the
// start of block 0. Tests reach rare states by setting the position directly or by overwriting
// header words and record heads, then compare what is read and where the two sides stand. The
// derived fixtures add tables of cases or a prepared set of records.
class RingTest : public ::testing::Test {
 protected:
  // Exactly the ring's size, so that the address sanitizer sees any read past its end.
  std::vector<uint8_t> memory = std::vector<uint8_t>(kRingSize);
  // Must stay below memory: members are initialized in the order of declaration, and this points
  // into it.
  uint8_t* ring = memory.data();

  RingPosition Position() const { return RingGetPosition(ring); }
  // RingWritePacket gives the record the kind and flag of an own frame. Tests that need others
  // call RingWriteRecord.
  bool Write(uint32_t length, uint8_t fill = 0x5A) {
    std::vector<uint8_t> frame(length, fill);
    return RingWritePacket(frame.data(), length, ring);
  }
  uint8_t* Block(uint32_t block) { return ring + kRingHeaderSize + block * kRingBlockSize; }
  // Reads and releases one record; its frame length, or -1 when there is none.
  int64_t Read(bool* damaged = nullptr) {
    uint8_t* record = RingReadNext(ring, damaged);
    if (!record) return -1;
    // Taken before the release, while the record still belongs to the reader. The record length
    // includes the 10-byte head, which is subtracted here.
    const int64_t length = RingRecordLength(record) - kRingRecordHead;
    RingReleaseRecord(record);
    return length;
  }
  // Plants a header word without any check, so that a test can store values outside the valid
  // range.
  void SetWord(uint32_t offset, uint32_t value) { std::memcpy(ring + offset, &value, 4); }
};

// block and offset say where the writer must stand after the attempt, which also shows that a
// refused write did not move it.
struct LengthCase {
  uint32_t startOffset;  // the writer's offset in block 0 before the write
  uint32_t length;
  bool written;
  uint32_t block;
  uint32_t offset;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << "at" << c.startOffset << "_length" << c.length; }

class RingLengthTest : public RingTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(RingLengthTest, RecordLengthsAroundTheBlockEnd) {
  const LengthCase& c = GetParam();
  RingPosition start;
  start.writeOffset = c.startOffset;
  RingSetPosition(ring, start);
  EXPECT_EQ(Write(c.length), c.written);
  EXPECT_EQ(Position().writeBlock, c.block);
  EXPECT_EQ(Position().writeOffset, c.offset);
}

// A record takes its frame plus a 10-byte head and may not cross the end of a 4096-byte block. At
// offset 4000, 86 bytes end at 4096 and stay; 87 would end at 4097, so the record goes to block 1
// and ends at 97. A frame of 4087 bytes fits no block and is refused.
INSTANTIATE_TEST_SUITE_P(Table, RingLengthTest,
                         ::testing::Values(LengthCase{0, 4086, true, 0, 4096},   // fills the block exactly
                                           LengthCase{0, 4087, false, 0, 0},     // longer than any record
                                           LengthCase{0, 0, true, 0, 10},        // a head alone
                                           LengthCase{4000, 86, true, 0, 4096},  // ends on the block end
                                           LengthCase{4000, 87, true, 1, 97},    // one byte over: next block
                                           LengthCase{4090, 0, true, 1, 10},     // no room for a head
                                           LengthCase{4096, 1, true, 1, 11}));   // block marked full

TEST_F(RingTest, ReaderTakesRecordsInOrderAndStopsAtTheWriter) {
  for (uint8_t i = 0; i < 3; ++i) {
    std::vector<uint8_t> frame(100 + i, i);
    ASSERT_TRUE(RingWriteRecord(ring, frame.data(), static_cast<uint32_t>(frame.size()), 1, 0));
  }
  for (uint8_t i = 0; i < 3; ++i) {
    uint8_t* record = RingReadNext(ring);
    ASSERT_NE(record, nullptr);
    // The frames are 100, 101 and 102 bytes long, and each record adds its head of 10.
    EXPECT_EQ(RingRecordLength(record), 110u + i);
    EXPECT_EQ(record[kRecordKind], 1);
    EXPECT_EQ(record[kRingRecordHead], i);
    RingReleaseRecord(record);
  }
  EXPECT_EQ(RingReadNext(ring), nullptr);
  EXPECT_EQ(Position().readOffset, Position().writeOffset);
}

TEST_F(RingTest, OwnFramesCarryKindEightAndFlagFour) {
  ASSERT_TRUE(Write(20));
  uint8_t* record = RingReadNext(ring);
  ASSERT_NE(record, nullptr);
  uint32_t magic;
  std::memcpy(&magic, record, 4);
  EXPECT_EQ(magic, kRingRecordMagic);
  EXPECT_EQ(record[kRecordKind], kRingOwnKind);
  EXPECT_EQ(record[kRecordFlag], kRingOwnFlag);
}

TEST_F(RingTest, FullRingDropsAndMarksTheLastBlockFull) {
  // A frame of the largest size leaves no room for another in its block, so these writes use up
  // every block.
  for (uint32_t block = 0; block < kRingBlockCount; ++block) ASSERT_TRUE(Write(kRingMaxFrame)) << block;
  // The reader is in block 0, so the writer cannot wrap.
  EXPECT_FALSE(Write(1));
  EXPECT_EQ(Position().writeBlock, 255u);
  EXPECT_EQ(Position().writeOffset, kRingBlockSize);
  EXPECT_EQ(Position().wrapped, 0u);
  // Once the reader has left block 0, the writer wraps into it.
  EXPECT_EQ(Read(), kRingMaxFrame);
  EXPECT_EQ(Read(), kRingMaxFrame);
  // Two reads were needed to bring the reader into block 1, and that is what frees block 0 for the
  // writer.
  EXPECT_EQ(Position().readBlock, 1u);
  EXPECT_TRUE(Write(1));
  EXPECT_EQ(Position().writeBlock, 0u);
  // Set while the writer has started again at block 0 and the reader has not followed yet, when
  // the writer's block number is below the reader's.
  EXPECT_EQ(Position().wrapped, 1u);
  // Wrapped, the writer stops short of the reader's block.
  EXPECT_FALSE(Write(kRingMaxFrame));
  EXPECT_EQ(Position().writeBlock, 0u);
}

TEST_F(RingTest, WrapAroundKeepsEveryFrameInOrder) {
  // A fixed seed, so that a failure can be repeated.
  std::mt19937 random(7);
  std::deque<std::pair<uint32_t, uint8_t>> pending;  // length and first byte of every written frame
  uint32_t sequence = 0;
  uint32_t wraps = 0;
  uint32_t lastWrapped = 0;
  for (int step = 0; step < 200000; ++step) {
    // About two writes are tried for each read, so the ring fills up and frames are dropped on the
    // way. Mixing short and long frames varies where the block ends fall.
    if (random() % 3 != 0) {
      const uint32_t length = random() % 2 ? 60 + random() % 40 : 1400 + random() % 100;
      std::vector<uint8_t> frame(length, static_cast<uint8_t>(sequence));
      // The sequence moves on only when a frame was stored, so a dropped one leaves no gap in what
      // the reader must see.
      if (RingWritePacket(frame.data(), length, ring)) pending.emplace_back(length, static_cast<uint8_t>(sequence++));
    } else if (uint8_t* record = RingReadNext(ring)) {
      ASSERT_FALSE(pending.empty());
      EXPECT_EQ(RingRecordLength(record) - kRingRecordHead, pending.front().first);
      ASSERT_EQ(record[kRingRecordHead], pending.front().second);
      RingReleaseRecord(record);
      pending.pop_front();
    } else {
      ASSERT_TRUE(pending.empty()) << "the reader stopped with frames left";
    }
    const uint32_t wrapped = Position().wrapped;
    // Counts changes from 0 to 1, one for each time the writer passes the ring's end. The check on
    // the total makes sure that the run really covered wrap-around.
    wraps += wrapped && !lastWrapped;
    lastWrapped = wrapped;
  }
  while (uint8_t* record = RingReadNext(ring)) {
    ASSERT_EQ(record[kRingRecordHead], pending.front().second);
    RingReleaseRecord(record);
    pending.pop_front();
  }
  EXPECT_TRUE(pending.empty());
  EXPECT_GT(wraps, 10u);
}

TEST_F(RingTest, ReaderFollowsTheWriterAcrossTheRingEnd) {
  RingPosition position;
  // Both sides start in the last block. The first record takes 3010 of its 4096 bytes, so the
  // second does not fit in the remaining 1086 and goes to block 0.
  position.writeBlock = 255;
  position.readBlock = 255;
  RingSetPosition(ring, position);
  ASSERT_TRUE(Write(3000));
  ASSERT_TRUE(Write(3000));  // wraps: the reader is above block 0
  EXPECT_EQ(Position().wrapped, 1u);
  EXPECT_EQ(Read(), 3000);
  EXPECT_EQ(Read(), 3000);
  EXPECT_EQ(Position().readBlock, 0u);
  // Cleared when the reader crosses the ring's end too, since both sides are then on the same
  // round again.
  EXPECT_EQ(Position().wrapped, 0u);
  EXPECT_EQ(Read(), -1);
}

struct WordCase {
  uint32_t offset;
  uint32_t value;
  bool writerSeesIt;  // the writer reads every word but the read offset
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << "word" << c.offset << "_is" << c.value; }

class RingDamagedWordTest : public RingTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(RingDamagedWordTest, DamagedHeaderWordIsReportedAndNothingIsRead) {
  // With a good record waiting, an empty read can only come from the damaged word.
  ASSERT_TRUE(Write(100));
  SetWord(GetParam().offset, GetParam().value);
  const RingPosition before = Position();
  bool damaged = false;
  EXPECT_EQ(RingReadNext(ring, &damaged), nullptr);
  EXPECT_TRUE(damaged);
  EXPECT_EQ(Position().readBlock, before.readBlock);
  EXPECT_EQ(Position().readOffset, before.readOffset);
  EXPECT_FALSE(RingAdvanceReadBlock(ring));

  const uint8_t frame[10] = {};
  damaged = false;
  // The write must fail exactly when the writer sees the damage, so its result is the opposite of
  // writerSeesIt.
  EXPECT_NE(RingWritePacket(frame, sizeof frame, ring, &damaged), GetParam().writerSeesIt);
  EXPECT_EQ(damaged, GetParam().writerSeesIt);
}

// Valid values are 0 or 1 for wrapped, 0 to 255 for a block and 0 to 4096 for an offset; each case
// lies outside its range.
INSTANTIATE_TEST_SUITE_P(Table, RingDamagedWordTest,
                         ::testing::Values(WordCase{kRingWrapped, 2, true}, WordCase{kRingWriteBlock, 256, true},
                                           WordCase{kRingWriteOffset, 4097, true},
                                           WordCase{kRingReadBlock, 0x80000000, true},
                                           WordCase{kRingReadOffset, 5000, false}));

TEST_F(RingTest, ReaderNearTheRingEndNeverReadsPastIt) {
  RingPosition position;
  position.wrapped = 1;
  position.writeBlock = 0;
  position.writeOffset = 0;
  position.readBlock = 255;
  position.readOffset = 4090;  // a head would cross the end of the ring
  RingSetPosition(ring, position);
  EXPECT_EQ(RingReadNext(ring), nullptr);
  // Only 6 bytes are left, too few for a head, so the reader marks the block as finished. It stays
  // in block 255 because block 0 holds no record until the write below.
  EXPECT_EQ(Position().readOffset, kRingBlockSize);
  ASSERT_TRUE(Write(50));
  EXPECT_EQ(Read(), 50);
  EXPECT_EQ(Position().wrapped, 0u);
}

// Three records in block 0, two in block 1, one in block 2 (where the writer is).
class RingHeadTest : public RingTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Write(100, static_cast<uint8_t>(i)));
    // Moves on although only 330 bytes of the block are used, so that the tests know which record
    // lies where.
    ASSERT_TRUE(RingAdvanceWriteBlock(ring));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Write(100, static_cast<uint8_t>(10 + i)));
    ASSERT_TRUE(RingAdvanceWriteBlock(ring));
    ASSERT_TRUE(Write(100, 20));
  }
  uint8_t FirstByteOfNext() {
    uint8_t* record = RingReadNext(ring);
    // No frame in these tests is filled with 0xFF, so this value means that nothing was read.
    if (!record) return 0xFF;
    const uint8_t first = record[kRingRecordHead];
    RingReleaseRecord(record);
    return first;
  }
};

TEST_F(RingHeadTest, WrongMagicInTheMiddleOfABlockMovesToTheNextBlock) {
  Block(0)[110] ^= 0xFF;  // the second record's magic
  EXPECT_EQ(FirstByteOfNext(), 0);
  bool damaged = false;
  uint8_t* record = RingReadNext(ring, &damaged);
  ASSERT_NE(record, nullptr);
  // The third record of block 0 is lost as well: without a good head before it, its start is not
  // known.
  EXPECT_EQ(record[kRingRecordHead], 10);
  // Skipping to one good block counts as recovery and is not reported.
  EXPECT_FALSE(damaged);
}

TEST_F(RingHeadTest, SecondDamagedBlockMakesTheReaderJumpToTheWriter) {
  Block(0)[110] ^= 0xFF;
  Block(1)[0] ^= 0xFF;
  EXPECT_EQ(FirstByteOfNext(), 0);
  bool damaged = false;
  EXPECT_EQ(RingReadNext(ring, &damaged), nullptr);
  EXPECT_TRUE(damaged);
  // After a second bad block the reader gives up everything unread, including the good record in
  // block 2, and goes on with what is written from now on.
  EXPECT_EQ(Position().readBlock, 2u);
  EXPECT_EQ(Position().readOffset, Position().writeOffset);
  EXPECT_EQ(RingReadNext(ring), nullptr);
  ASSERT_TRUE(Write(5, 30));
  EXPECT_EQ(FirstByteOfNext(), 30);
}

struct LengthWordCase {
  uint32_t block;
  uint32_t offset;
  uint32_t length;
};

void PrintTo(const LengthWordCase& c, std::ostream* out) {
  *out << "block" << c.block << "_at" << c.offset << "_length" << c.length;
}

class RingDamagedLengthTest : public RingHeadTest, public ::testing::WithParamInterface<LengthWordCase> {};

TEST_P(RingDamagedLengthTest, ImpossibleRecordLengthIsDamage) {
  const LengthWordCase& c = GetParam();
  std::memcpy(Block(c.block) + c.offset + kRecordLength, &c.length, 4);
  bool damaged = false;
  // Eight tries are more than the six records, so the loop gets past the damage and then finds the
  // ring empty. The calls share one flag, so a report must outlast later calls that find nothing.
  for (int i = 0; i < 8; ++i) {
    if (uint8_t* record = RingReadNext(ring, &damaged)) {
      // Whatever is taken lies inside its block.
      const size_t start = static_cast<size_t>(record - ring - kRingHeaderSize) % kRingBlockSize;
      EXPECT_LE(start + RingRecordLength(record), kRingBlockSize);
      RingReleaseRecord(record);
    }
  }
  EXPECT_TRUE(damaged);
  EXPECT_EQ(RingReadNext(ring), nullptr);
}

// From offset 110, a length of 4000 would end at 4110, beyond the block. In block 2 the writer has
// published 110 bytes, so 200 is wrong there even though it fits the block.
INSTANTIATE_TEST_SUITE_P(Table, RingDamagedLengthTest,
                         ::testing::Values(LengthWordCase{0, 0, 5},           // shorter than its head
                                           LengthWordCase{0, 110, 4000},      // past the block end
                                           LengthWordCase{0, 0, 0xFFFFFFFF},  // wraps an unsigned sum
                                           LengthWordCase{2, 0, 200}));       // past what the writer published

TEST_F(RingTest, ForwardCopiesTheWholeRecordAndRefusesBadHeads) {
  std::vector<uint8_t> sourceMemory(kRingSize);
  uint8_t* source = sourceMemory.data();
  const uint8_t frame[30] = {1, 2, 3};
  // Kind 1 and flag 7 differ from the 8 and 4 of an own frame, so the comparison also shows that
  // forwarding keeps them.
  ASSERT_TRUE(RingWriteRecord(source, frame, sizeof frame, 1, 7));
  uint8_t* record = RingReadNext(source);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(RingForwardRecord(ring, record));
  uint8_t* copy = RingReadNext(ring);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, record, RingRecordLength(record)), 0);

  uint8_t bad[20] = {};
  EXPECT_FALSE(RingForwardRecord(ring, bad));  // no magic
  // With the magic now right, the length of 4097 alone must cause the refusal.
  const uint32_t magic = kRingRecordMagic, tooLong = kRingBlockSize + 1;
  std::memcpy(bad, &magic, 4);
  std::memcpy(bad + 4, &tooLong, 4);
  EXPECT_FALSE(RingForwardRecord(ring, bad));
}

TEST_F(RingTest, AdvancingTheReaderFollowsTheRules) {
  // Nothing written in the next block yet.
  RingPosition position;
  // The writer stands at the very start of block 1, so the reader would find no record there and
  // must stay. An offset of 10, the size of a bare head, is enough to let it move.
  position.writeBlock = 1;
  RingSetPosition(ring, position);
  EXPECT_FALSE(RingAdvanceReadBlock(ring));
  position.writeOffset = 10;
  RingSetPosition(ring, position);
  EXPECT_TRUE(RingAdvanceReadBlock(ring));
  EXPECT_EQ(Position().readBlock, 1u);
}

}  // namespace
