// Framing of received bytes, body splitting and the queue between the receiving and the popping thread.
#include <gtest/gtest.h>

#include <thread>

#include "link/BodyScramble.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Drives CPacketParser with packets made by the real composer, some of them damaged at known
// offsets. Feed cuts the caller's buffer into whole packets, queues them undecoded, moves the
// incomplete tail to the front and reports its size, and the caller must place the next bytes
// right behind that tail. Pop takes the oldest packet, decodes its body into fields and returns a
// header that the parser keeps, or null when the queue is empty. The host field serves as a label
// that shows which packet came out and in what order.
std::string MakePacket(CRequestComposer& composer, const std::string& host, uint32_t type = 19) {
  FieldList list;
  AddStringField("ip", "10.0.0.7", list);
  AddStringField("host", host, list);
  std::string packet;
  composer.PackMessage(list, packet, type, 1, 5);
  return packet;
}

struct FramingCase {
  // Also becomes the test's name once other characters are replaced, so two cases must not differ
  // in punctuation alone.
  const char* name;
  // Builds the received bytes from two good packets.
  std::string (*bytes)(const std::string& first, const std::string& second);
  // Packets that a single Feed must leave in the queue, including those in front of a bad header.
  size_t queued;
  size_t remaining;  // SIZE_MAX: everything that was fed stays
  // The expected return value of Feed: true once a header breaks the rules. In these cases nothing
  // is then kept, because the start of the next packet can no longer be found.
  bool gaveUp;
};

// Takes the packet by value, so the caller's good packet stays intact. The offsets used are 0 for
// the magic, 34 for the time and 42 for the body length; a width other than 4 writes eight bytes.
std::string Patched(std::string packet, size_t offset, uint64_t value, int width) {
  if (width == 4)
    PutU32(packet, offset, static_cast<uint32_t>(value));
  else
    PutU64(packet, offset, value);
  return packet;
}

// A header is judged as soon as its 46 bytes are there, before the body arrives: length 65,537 is
// refused with no body at all, while 65,536 waits for more. The time must be positive as a signed
// value, and the length is bounded, so 0xFFFFFFF0 fails too. Packets ahead of a bad header stay
// queued, but everything behind it is dropped, even a good packet.
const FramingCase kFramingCases[] = {
    {"two packets in one buffer", [](const std::string& a, const std::string& b) { return a + b; }, 2, 0, false},
    {"a packet and 20 bytes of the next",
     [](const std::string& a, const std::string& b) { return a + b.substr(0, 20); }, 1, 20, false},
    {"a partial body", [](const std::string& a, const std::string&) { return a.substr(0, a.size() - 1); }, 0, SIZE_MAX,
     false},
    {"a partial header", [](const std::string& a, const std::string&) { return a.substr(0, 45); }, 0, SIZE_MAX, false},
    {"nothing", [](const std::string&, const std::string&) { return std::string(); }, 0, 0, false},
    {"magic HLP!", [](const std::string& a, const std::string&) { return Patched(a, 0, 0x21504C48, 4); }, 1, 0, false},
    {"a wrong magic", [](const std::string& a, const std::string& b) { return Patched(a, 0, 0x4E56524E, 4) + b; }, 0, 0,
     true},
    {"time 0", [](const std::string& a, const std::string& b) { return Patched(a, 34, 0, 8) + b; }, 0, 0, true},
    {"a negative time",
     [](const std::string& a, const std::string& b) { return Patched(a, 34, 0x8000000000000001ULL, 8) + b; }, 0, 0,
     true},
    {"a length of 65,537 before its body arrives",
     [](const std::string& a, const std::string&) { return Patched(a, 42, 65537, 4).substr(0, 46); }, 0, 0, true},
    {"a length that is negative as a signed value",
     [](const std::string& a, const std::string&) { return Patched(a, 42, 0xFFFFFFF0, 4); }, 0, 0, true},
    {"a length of 65,536 waits for its body",
     [](const std::string& a, const std::string&) { return Patched(a, 42, 65536, 4); }, 0, SIZE_MAX, false},
    {"a good packet, then a bad one",
     [](const std::string& a, const std::string& b) { return a + Patched(b, 0, 0, 4) + a; }, 1, 0, true},
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class FramingTest : public testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, QueuesAndKeepsAsTheFramingRulesSay) {
  const FramingCase& c = GetParam();
  CRequestComposer composer;
  const std::string first = MakePacket(composer, "first");
  const std::string second = MakePacket(composer, "second", 37);
  const std::string fed = c.bytes(first, second);
  const size_t expectedRemaining = c.remaining == SIZE_MAX ? fed.size() : c.remaining;

  std::vector<uint8_t> buffer(fed.begin(), fed.end());
  CPacketParser parser;
  // An arbitrary start value shows that Feed sets the result itself, even when it is given no
  // bytes.
  size_t remaining = 12345;
  EXPECT_EQ(parser.Feed(buffer.data(), buffer.size(), remaining), c.gaveUp);
  EXPECT_EQ(parser.HasMessages(), c.queued);
  // A fatal check, because the next comparison uses this value as a range within the buffer.
  ASSERT_EQ(remaining, expectedRemaining);
  // What is kept is the unconsumed tail, moved to the start of the buffer.
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + remaining), fed.substr(fed.size() - remaining));

  FieldList fields;
  for (size_t i = 0; i < c.queued; ++i) {
    const PacketHeader* header = parser.Pop(fields);
    ASSERT_NE(header, nullptr);
    // A case that queues one packet always expects the first, since the second can only follow it.
    EXPECT_EQ(*FindField("host", fields), i == 0 ? "first" : "second");
  }
  EXPECT_EQ(parser.Pop(fields), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FramingTest, testing::ValuesIn(kFramingCases),
                         [](const testing::TestParamInfo<FramingCase>& info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in test names,
                           // so "magic HLP!" becomes "magic_HLP_".
                           for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST(PacketParserTest, FramesAByteAtATimeAcrossFeeds) {
  CRequestComposer composer;
  const std::string stream = MakePacket(composer, "a") + MakePacket(composer, "b") + MakePacket(composer, "c");
  std::vector<uint8_t> buffer(stream.size());
  size_t fill = 0;
  CPacketParser parser;
  for (char byte : stream) {
    buffer[fill] = static_cast<uint8_t>(byte);
    // fill is both input and output: fill + 1 bytes go in, and Feed writes back how many it kept.
    // After the last byte of a packet that is 0, so the next packet starts again at the front of
    // the buffer.
    EXPECT_FALSE(parser.Feed(buffer.data(), fill + 1, fill));
  }
  EXPECT_EQ(fill, 0u);
  FieldList fields;
  for (const char* host : {"a", "b", "c"}) {
    ASSERT_NE(parser.Pop(fields), nullptr);
    EXPECT_EQ(*FindField("host", fields), host);
  }
}

// Feed only frames: the queue holds each packet exactly as it arrived, and the popping thread decodes it.
TEST(PacketParserTest, FeedQueuesPacketsAsTheyArrivedAndPopDecodes) {
  CRequestComposer composer;
  const std::string first = MakePacket(composer, "first");
  const std::string second = MakePacket(composer, "second");
  const std::string fed = first + second;
  std::vector<uint8_t> buffer(fed.begin(), fed.end());
  CPacketParser parser;
  size_t remaining = 0;
  ASSERT_FALSE(parser.Feed(buffer.data(), buffer.size(), remaining));
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), fed) << "the received bytes are left as they came";
  std::string wire;
  // PopWire and Pop draw from the same queue. PopWire hands over the first packet still compressed
  // and scrambled, so the following Pop must deliver the second.
  ASSERT_TRUE(parser.PopWire(wire));
  EXPECT_EQ(wire, first);
  FieldList fields;
  ASSERT_NE(parser.Pop(fields), nullptr);
  EXPECT_EQ(*FindField("host", fields), "second");
  EXPECT_FALSE(parser.PopWire(wire));
}

TEST(PacketParserTest, QueuedHeaderCarriesTheDecodedLength) {
  CRequestComposer composer;
  std::string packet = MakePacket(composer, "host-name");
  const std::string original = packet;
  const auto decoded = Decode(packet);
  ASSERT_TRUE(decoded);
  std::string text;
  SerializeFields(decoded->fields, text);
  // Pop replaces the wire length in the header with the length of the decoded text, here 12 + 15 =
  // 27 bytes for the ip and host pieces. Code that needs the size on the wire must take it from
  // the raw packet.
  EXPECT_EQ(decoded->header.m_dwBodyLength, text.size());
  EXPECT_EQ(decoded->header.m_dwType, 19u);
  EXPECT_EQ(decoded->header.AccountWord(0), 5u);
  EXPECT_EQ(decoded->header.m_Time, PacketHeader::Read(Bytes(original)).m_Time);
}

// A body whose stream cannot be decoded still gives a packet, with no fields.
std::string PacketWithStream(std::vector<uint8_t> stream) {
  ScrambleBytes(stream.data(), stream.size());
  PacketHeader header;
  header.m_dwMagic = kPacketMagic;
  header.m_dwType = 41;
  // The smallest time that the framing rules accept; 0 would make Feed give up before the body is
  // looked at.
  header.m_Time = 1;
  header.m_dwBodyLength = static_cast<uint32_t>(stream.size());
  std::string packet(kPacketHeaderSize, '\0');
  header.Write(Bytes(packet));
  packet.append(stream.begin(), stream.end());
  return packet;
}

// Framing and decoding fail separately: a valid header is enough for a packet to be queued, and a
// bad stream only costs its fields. The declared length is little-endian, so 01 00 50 00 means
// 5,242,881 bytes, one more than 5 MiB.
TEST(PacketParserTest, UndecodableBodiesAreQueuedWithoutFields) {
  const std::vector<uint8_t> streams[] = {
      {},                                    // no stream header at all
      {0x05, 0x00},                          // a stream header cut short
      {0x01, 0x00, 0x50, 0x00, 0xFF, 0x12},  // declares 5 MiB, above the decode cap
  };
  for (const auto& stream : streams) {
    const auto decoded = Decode(PacketWithStream(stream));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->header.m_dwType, 41u);
    // The length is 0 rather than the wire length, so it still matches the decoded text, which is
    // empty.
    EXPECT_EQ(decoded->header.m_dwBodyLength, 0u);
    EXPECT_TRUE(decoded->fields.empty());
  }
}

TEST(PacketParserTest, ResetDropsTheQueueButKeepsTheCurrentPacket) {
  CRequestComposer composer;
  const std::string stream = MakePacket(composer, "kept") + MakePacket(composer, "dropped");
  std::vector<uint8_t> buffer(stream.begin(), stream.end());
  CPacketParser parser;
  size_t remaining = 0;
  parser.Feed(buffer.data(), buffer.size(), remaining);
  FieldList fields;
  const PacketHeader* header = parser.Pop(fields);
  ASSERT_NE(header, nullptr);
  parser.Reset();
  EXPECT_EQ(parser.HasMessages(), 0u);
  EXPECT_EQ(parser.Pop(fields), nullptr);
  // The header from the last successful Pop stays readable after Reset and after a Pop that found
  // nothing, so a handler may reset the parser while it still uses its packet.
  EXPECT_EQ(header->m_dwType, 19u);
}

struct BodyCase {
  const char* name;
  // Holds embedded NULs, which end the pieces. The cases therefore use the s suffix; a plain
  // literal would stop at the first NUL.
  std::string body;
  size_t length;  // npos: the whole body
  FieldList fields;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class ParseBodyTest : public testing::TestWithParam<BodyCase> {};

TEST_P(ParseBodyTest, SplitsPiecesWithinTheBody) {
  const BodyCase& c = GetParam();
  // The body sits inside a larger buffer, so a read past its end would show.
  const std::string buffer = c.body + "zz:overrun";
  // An entry left from an earlier call must be gone afterwards: ParseBody replaces the list and
  // does not append to it.
  FieldList fields{{"stale", "entry"}};
  CPacketParser::ParseBody(buffer.data(), c.length == std::string::npos ? c.body.size() : c.length, fields);
  EXPECT_EQ(fields, c.fields);
}

using namespace std::string_literals;
// Each piece is split at its first colon, so later colons belong to the value. A piece without a
// colon ends the parsing, and the pieces behind it are lost. The length counts before any NUL
// does: 4 bytes of "a:12345" give "a:12", and 6 bytes of the last case end in "bb", which has no
// colon and adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBodyTest,
    testing::Values(BodyCase{"empty", ""s, std::string::npos, {}},
                    BodyCase{"pairs", "a:1\0b:2\0"s, std::string::npos, {{"a", "1"}, {"b", "2"}}},
                    BodyCase{"colonsInValue", "v:a:b:c\0"s, std::string::npos, {{"v", "a:b:c"}}},
                    BodyCase{"emptyKeyAndValue", ":x\0k:\0"s, std::string::npos, {{"", "x"}, {"k", ""}}},
                    BodyCase{"pieceWithoutColonEnds", "a:1\0junk\0b:2\0"s, std::string::npos, {{"a", "1"}}},
                    BodyCase{"lastPieceWithoutNul", "a:1\0b:2"s, std::string::npos, {{"a", "1"}, {"b", "2"}}},
                    BodyCase{"lengthCutsAPiece", "a:12345\0"s, 4, {{"a", "12"}}},
                    BodyCase{"lengthCutsBeforeTheColon", "a:1\0bb:2\0"s, 6, {{"a", "1"}}}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(PacketParserTest, FeedAndPopOnTwoThreadsKeepOrder) {
  constexpr int kPackets = 2000;
  CRequestComposer composer;
  std::string stream;
  for (int i = 0; i < kPackets; ++i) stream += MakePacket(composer, std::to_string(i));

  CPacketParser parser;
  std::thread feeder([&] {
    // Room for the largest packet that framing accepts. A full buffer therefore always holds a
    // complete packet, so Feed frees space and the next chunk is never empty.
    std::vector<uint8_t> buffer(kPacketHeaderSize + kMaxWireBodyLength);
    size_t fill = 0;
    for (size_t at = 0; at < stream.size();) {
      // Chunks of 777 bytes do not follow the packet boundaries, so packets regularly arrive split
      // over two feeds.
      const size_t chunk = std::min<size_t>({777, stream.size() - at, buffer.size() - fill});
      std::memcpy(buffer.data() + fill, stream.data() + at, chunk);
      at += chunk;
      parser.Feed(buffer.data(), fill + chunk, fill);
    }
  });
  FieldList fields;
  std::vector<std::string> hosts;
  while (hosts.size() < kPackets) {
    // Pop does not wait for a packet. Null only means that the feeder has not queued one yet, so
    // the loop yields and asks again.
    if (parser.Pop(fields))
      hosts.push_back(*FindField("host", fields));
    else
      std::this_thread::yield();
  }
  // The feeder uses the parser and the stream by reference, so it must have finished before they
  // go out of scope.
  feeder.join();
  for (int i = 0; i < kPackets; ++i) ASSERT_EQ(hosts[i], std::to_string(i));
}

}  // namespace
