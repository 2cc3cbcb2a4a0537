// The packet header layout, the body scrambling and the packets that the composer builds, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>

#include "common/codec/Lzari.h"
#include "link/BodyScramble.h"
#include "link/RequestComposer.h"
#include "tests/support/PacketTestUtil.h"

namespace {

// Pins the wire format from three sides: PacketHeader's fixed 46-byte layout, the body scrambling,
// and the packets that CRequestComposer builds from them. Expected bytes are written out by hand
// or assembled from CLzari and ScrambleBytes, so a change in the composer cannot hide behind its
// own output. A packet is the header followed by the compressed and scrambled body, and the length
// word at offset 42 counts only that body. Comparisons of whole header prefixes stop at offset 34,
// because the eight bytes that follow hold the time of sending.
std::vector<uint8_t> HeaderPrefix(const std::string& packet, size_t count = 34) {
  return std::vector<uint8_t>(Bytes(packet), Bytes(packet) + count);
}

// Nearly every byte of the fields is different, so a swapped field, a shifted offset or a reversed
// byte order changes the expected array.
TEST(PacketHeaderTest, WritesEveryFieldLittleEndianAtItsOffset) {
  PacketHeader header;
  header.m_dwMagic = 0x4E56524F;
  header.m_dwType = 0x11223344;
  header.m_dwService = 0x55667788;
  header.SetAccountWords(0x01020304, 0x05060708);
  header.m_dwIp = 0x0100A8C0;  // 192.168.0.1 in network order
  const uint8_t mac[6] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  std::memcpy(header.m_Mac, mac, 6);
  const uint8_t flags[4] = {0xF1, 0xF2, 0xF3, 0xF4};
  std::memcpy(header.m_Flags, flags, 4);
  header.m_Time = 0x01C63C5191C60890;
  // 65,536 has its only set byte in the third position, so a length that is written or read as 16
  // bits would come out as 0.
  header.m_dwBodyLength = 0x00010000;

  std::array<uint8_t, kPacketHeaderSize> bytes{};
  header.Write(bytes.data());
  const std::array<uint8_t, kPacketHeaderSize> expected = {
      0x4F, 0x52, 0x56, 0x4E, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,  // magic, type, service
      0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05,                          // account words
      0xC0, 0xA8, 0x00, 0x01,                                                  // ip
      0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xF1, 0xF2, 0xF3, 0xF4,              // mac, flags
      0x90, 0x08, 0xC6, 0x91, 0x51, 0x3C, 0xC6, 0x01,                          // time
      0x00, 0x00, 0x01, 0x00};                                                 // body length
  EXPECT_EQ(bytes, expected);

  const PacketHeader back = PacketHeader::Read(bytes.data());
  EXPECT_EQ(back.m_dwMagic, header.m_dwMagic);
  EXPECT_EQ(back.m_dwType, header.m_dwType);
  EXPECT_EQ(back.m_dwService, header.m_dwService);
  EXPECT_EQ(back.AccountWord(0), 0x01020304u);
  EXPECT_EQ(back.AccountWord(1), 0x05060708u);
  EXPECT_EQ(back.m_dwIp, header.m_dwIp);
  EXPECT_EQ(0, std::memcmp(back.m_Mac, mac, 6));
  EXPECT_EQ(0, std::memcmp(back.m_Flags, flags, 4));
  EXPECT_EQ(back.m_Time, header.m_Time);
  EXPECT_EQ(back.m_dwBodyLength, header.m_dwBodyLength);
  // ReadBodyLength takes the length straight from the raw header at offset 42 and must agree with
  // the full Read.
  EXPECT_EQ(ReadBodyLength(bytes.data()), 0x00010000u);
}

TEST(BodyScrambleTest, EveryByteValueSurvivesAndTheSenderRotatesLeftByThree) {
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> scrambled = bytes;
  ScrambleBytes(scrambled.data(), scrambled.size());
  // 256 different results from 256 inputs mean that no two values collide, which is what makes the
  // scrambling reversible.
  EXPECT_EQ(std::set<uint8_t>(scrambled.begin(), scrambled.end()).size(), 256u);
  EXPECT_EQ(scrambled[0x01], 0x08);
  // The top three bits come back in at the bottom: 0x20 is 00100000 and becomes 00000001, and 0x96
  // is 10010110 and becomes 10110100, which is 0xB4. A plain shift would lose them.
  EXPECT_EQ(scrambled[0x20], 0x01);
  EXPECT_EQ(scrambled[0xE0], 0x07);
  EXPECT_EQ(scrambled[0x96], 0xB4);
  UnscrambleBytes(scrambled.data(), scrambled.size());
  EXPECT_EQ(scrambled, bytes);
}

TEST(PackMessageTest, EmptyFieldListGivesFiftyBytes) {
  CRequestComposer composer;
  std::string packet;
  // Even without fields the body is not empty: the compressed stream still has its four-byte text
  // length, here 0. That gives 46 + 4 = 50 bytes, and zero bytes stay zero under the rotation.
  ASSERT_EQ(composer.PackMessage(FieldList(), packet, 38, 1, 5), 50u);
  ASSERT_EQ(packet.size(), 50u);
  EXPECT_EQ(ReadBodyLength(Bytes(packet)), 4u);
  EXPECT_EQ(packet.substr(46), std::string(4, '\0'));
}

TEST(PackMessageTest, BodyIsTheLzariStreamRotatedLeft) {
  FieldList list;
  AddStringField("ip", "192.168.0.1", list);
  AddStringField("host", "pc-01", list);
  std::string text;
  SerializeFields(list, text);
  // The length is passed explicitly because the text contains NULs: 15 bytes for the ip piece and
  // 11 for the host piece, each with its terminator.
  EXPECT_EQ(text, std::string("ip:192.168.0.1\0host:pc-01\0", 26));

  CLzari lzari;
  std::vector<uint8_t> stream;
  ASSERT_TRUE(lzari.CompressString(text, stream));
  // The expected body is built in the composer's order, compress first and scramble second.
  // Compressing scrambled text would give a different stream.
  ScrambleBytes(stream.data(), stream.size());

  CRequestComposer composer;
  std::string packet;
  ASSERT_EQ(composer.PackMessage(list, packet, 18, 1, 5), kPacketHeaderSize + stream.size());
  EXPECT_EQ(ReadBodyLength(Bytes(packet)), stream.size());
  EXPECT_EQ(std::vector<uint8_t>(Bytes(packet) + kPacketHeaderSize, Bytes(packet) + packet.size()), stream);
}

TEST(PackMessageTest, HeaderBytesOfEachForm) {
  CRequestComposer composer;
  composer.SetSessionUserId(0x0307);
  std::string ordinary, session, direct;
  composer.ComposeGetMachineList(0x0105, ordinary);
  composer.ComposeSessionCommand(5045, session);
  composer.PackMessage(FieldList(), direct, 71);

  // One array serves all three forms. Each step below overwrites only the words that differ, so
  // the second account word, the ip, the mac and the flags have to stay zero throughout.
  std::vector<uint8_t> expected(34, 0);
  auto put = [&](size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) expected[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, kPacketMagic);

  put(4, 38), put(8, 1), put(12, 0x0105);
  EXPECT_EQ(HeaderPrefix(ordinary), expected) << "ordinary: service 1, the id, then 0";
  // A session command carries the session user id in the service word at offset 8, where an
  // ordinary request has 1.
  put(4, 5045), put(8, 0x0307), put(12, 0);
  EXPECT_EQ(HeaderPrefix(session), expected) << "session: the session user id, account zero";
  // PackMessage is called here without a service or account, so its default arguments must leave
  // those words zero. Offset 12 is already zero from the session case.
  put(4, 71), put(8, 0);
  EXPECT_EQ(HeaderPrefix(direct), expected) << "direct pack: all header words zero";
}

TEST(BuildPacketTest, FillsEveryHeaderWordAsGiven) {
  CRequestComposer composer;
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // BuildPacket works in place: the string goes in as the body text and comes out as the whole
  // packet. The 14 bytes include the terminating NUL of the piece.
  std::string packet(std::string("url:http://a/\0", 14));
  ASSERT_GT(composer.BuildPacket(packet, 4930, 3, 0x64636261, 0x68676665, 0x0A01A8C0, mac, 0x0109, 0x01C63C5191C60890),
            0u);
  const PacketHeader header = PacketHeader::Read(Bytes(packet));
  EXPECT_EQ(header.m_dwType, 4930u);
  EXPECT_EQ(header.m_dwService, 3u);
  // Account words are stored little-endian, so 0x64636261 lands as 61 62 63 64, the text "abcd",
  // and the two words together read as eight characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.m_szAccount), 8), "abcdefgh");
  // Offsets 20 to 33 hold the ip, the mac and the flags. The flag word 0x0109 is spread from its
  // lowest byte up, giving 09 01 00 00.
  EXPECT_EQ(std::vector<uint8_t>(Bytes(packet) + 20, Bytes(packet) + 34),
            (std::vector<uint8_t>{0xC0, 0xA8, 0x01, 0x0A, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x09, 0x01, 0, 0}));
  EXPECT_EQ(header.m_Time, 0x01C63C5191C60890u);
}

TEST(BuildPacketTest, TimeZeroStampsTheLocalTimeOfSending) {
  const char* oldTz = std::getenv("TZ");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "CST-8", 1);  // eight hours east of UTC
  tzset();

  CRequestComposer composer;
  std::string packet;
  // The stamp must lie between two readings of the same clock, which checks it without assuming
  // how long composing takes.
  const uint64_t before = LocalFileTimeNow();
  composer.ComposeGetOnlineList(1, packet);
  const uint64_t after = LocalFileTimeNow();
  const uint64_t stamped = PacketHeader::Read(Bytes(packet)).m_Time;
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);

  // The constant is the distance from 1601 to 1970 in units of 100 ns. The stamp holds local time,
  // so subtracting true UTC must leave the zone offset of 28,800 seconds; the tolerance absorbs
  // the whole-second rounding of time().
  const uint64_t utc = static_cast<uint64_t>(std::time(nullptr)) * 10000000 + 116444736000000000ULL;
  const int64_t offsetSeconds = (static_cast<int64_t>(stamped) - static_cast<int64_t>(utc)) / 10000000;
  EXPECT_NEAR(static_cast<double>(offsetSeconds), 8 * 3600, 2);

  // TZ belongs to the whole process, so it is put back, or removed if it was not set, before later
  // tests run.
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(BuildPacketTest, RefusesABodyThatNoReceiverAccepts) {
  std::mt19937 random(7);
  std::string body(70000, '\0');
  // Random bytes do not compress, so 70,000 of them stay above the 65,536 bytes that the parser
  // accepts as a body. The fixed seed keeps the input the same on each run.
  for (char& c : body) c = static_cast<char>(random());
  CRequestComposer composer;
  EXPECT_EQ(composer.BuildPacket(body, 5048, 1, 0, 0, 0, nullptr, 0, 0), 0u);
  // On refusal the string is emptied as well, so a caller that ignores the returned 0 has no
  // half-built packet to send.
  EXPECT_TRUE(body.empty());
}

}  // namespace
