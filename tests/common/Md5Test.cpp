// The MD5 digest: the RFC 1321 suite, the padding boundaries, binary records and long inputs.
#include "common/codec/Md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Compares the results of Md5String, which takes text, and Md5Buffer, which takes a pointer and a
// length, with fixed lowercase hex digests. The inputs run from short texts through lengths beside
// the 64-byte block edge to binary and megabyte data. The tests share no state and need no order.
TEST(Md5Test, Rfc1321Suite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Md5String(c.text), c.digest) << c.text;
    EXPECT_EQ(Md5Buffer(c.text, std::char_traits<char>::length(c.text)), c.digest) << c.text;
  }
}

// Lengths around the padding boundary: 55 bytes still take the bit count in the same block, 56 need another.
TEST(Md5Test, PaddingBoundaries) {
  // One 0x80 byte and an 8-byte bit count follow the data: 55 + 1 + 8 = 64 fills a block, 56 gives
  // 65.
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"}, {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5String(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Md5Test, BinaryRecordsAndLongInput) {
  // A 16-byte local-time record, zero bytes included.
  const uint8_t record[16] = {0xE6, 0x07, 0x0C, 0, 5, 0, 0x12, 0, 9, 0, 0x1E, 0, 0x3B, 0, 0xE7, 0x03};
  EXPECT_EQ(Md5Buffer(record, sizeof record), "773f913658bec1b31804a49ba820ca34");

  std::vector<uint8_t> big(1000000);
  // The pattern has period 251, which shares no factor with 64, so neighbouring blocks differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 % 251);
  EXPECT_EQ(Md5Buffer(big.data(), big.size()), "d51520616d1e7656395570e17fd103e1");
}

TEST(Md5Test, ResultsAreIndependentCopies) {
  const std::string first = Md5String("abc");
  // The second digest is taken before the first is checked, so state shared between the calls
  // would show up.
  const std::string second = Md5Buffer("a", 1);
  EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(second, "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace
