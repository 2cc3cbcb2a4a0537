// The Blowfish cipher: known answers, key lengths, modes over several blocks and the refused inputs.
#include "common/codec/Blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs CBlowfish against fixed vectors: hex text becomes bytes, the constructor takes the key and
// the two halves of the IV, and the output is compared with the expected bytes. Single blocks go
// through both the word interface and the byte interface, so the two must agree on byte order.
// Later tests vary the key length, the mode and the buffers, and end with the inputs that must be
// refused without touching the output. Hex reads two digits at a time and drops an odd last digit.
Bytes Hex(std::string_view hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Reads four bytes with the most significant first, so 01 23 45 67 becomes 0x01234567. The casts
// come before the shifts because a byte promotes to a signed int, where 0x80 or more shifted by 24
// would reach the sign bit. The caller must have bytes up to at + 3.
uint32_t Word(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// From the published test set: key, plaintext, ciphertext.
TEST(BlowfishTest, KnownAnswerBlocks) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Bytes key = Hex(c.key);
    const Bytes plain = Hex(c.plain);
    const Bytes cipher = Hex(c.cipher);
    CBlowfish fish(key.data(), key.size(), 0, 0);

    uint32_t left = Word(plain, 0);
    uint32_t right = Word(plain, 4);
    // The block calls work in place on the two halves, so left and right hold the ciphertext here
    // and can go straight into DecryptBlock.
    fish.EncryptBlock(left, right);
    EXPECT_EQ(left, Word(cipher, 0));
    EXPECT_EQ(right, Word(cipher, 4));
    fish.DecryptBlock(left, right);
    EXPECT_EQ(left, Word(plain, 0));
    EXPECT_EQ(right, Word(plain, 4));

    Bytes out(8);
    // The same block through the byte interface, which has to pack and unpack the halves in the
    // order Word uses.
    ASSERT_TRUE(fish.Encrypt(plain.data(), out.data(), 8, CBlowfish::kEcb));
    EXPECT_EQ(out, cipher);
  }
}

// Keys of 1 to 24 bytes taken from one long key; a key longer than 56 bytes counts only its first 56.
TEST(BlowfishTest, KeyLengths) {
  const Bytes key = Hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  const Bytes plain = Hex("FEDCBA9876543210");
  const struct {
    size_t length;
    const char* cipher;
  } cases[] = {{1, "F9AD597C49DB005E"}, {2, "E91D21C1D961A6D6"},  {7, "8BB77032F960629D"},
               {8, "E87A244E2CC85E82"}, {16, "93142887EE3BE15C"}, {24, "05044B62FA52D080"}};
  for (const auto& c : cases) {
    CBlowfish fish(key.data(), c.length, 0, 0);
    Bytes out(8);
    ASSERT_TRUE(fish.Encrypt(plain.data(), out.data(), 8, CBlowfish::kEcb));
    EXPECT_EQ(out, Hex(c.cipher)) << c.length;
  }

  Bytes longKey(60);
  // The factor is odd, so the 60 bytes all differ modulo 256. The byte at index 55 is 55 * 37 + 1
  // = 2036, which is 244 in its low byte.
  for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = static_cast<uint8_t>(i * 37 + 1);
  Bytes viaLong(8), via56(8), via55(8);
  ASSERT_TRUE(CBlowfish(longKey.data(), 60, 0, 0).Encrypt(plain.data(), viaLong.data(), 8, 0));
  ASSERT_TRUE(CBlowfish(longKey.data(), 56, 0, 0).Encrypt(plain.data(), via56.data(), 8, 0));
  ASSERT_TRUE(CBlowfish(longKey.data(), 55, 0, 0).Encrypt(plain.data(), via55.data(), 8, 0));
  // Bytes 57 to 60 change nothing, while the 56th still does, which pins the limit at exactly 56.
  EXPECT_EQ(viaLong, via56);
  EXPECT_NE(via56, via55);
}

// The published chained-mode vectors: key 0123456789ABCDEFF0E1D2C3B4A59687, IV FEDCBA9876543210, the text
// "7654321 Now is the time for " with its NUL, zero-padded to 32 bytes.
TEST(BlowfishTest, ModesOverSeveralBlocks) {
  const Bytes key = Hex("0123456789ABCDEFF0E1D2C3B4A59687");
  // The explicit length keeps the NULs: 28 characters and four NULs make 32 bytes, or four blocks.
  // Without it the string would end at the first NUL.
  const std::string text("7654321 Now is the time for \0\0\0\0", 32);
  const Bytes plain(text.begin(), text.end());
  // The IV is passed as two words, first half first, in the same byte order as the hex text.
  CBlowfish fish(key.data(), key.size(), 0xFEDCBA98, 0x76543210);
  const struct {
    int mode;
    const char* cipher;
  } cases[] = {
      {CBlowfish::kEcb, "2AFD7DAA60626BA38616468CC29CF6E1291E817CC740982D6F87AC5F171AABEA"},
      {CBlowfish::kCbc, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"},
      {CBlowfish::kCfb, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3384ECE"},
      {7, "2AFD7DAA60626BA38616468CC29CF6E1291E817CC740982D6F87AC5F171AABEA"},  // unknown modes are ECB
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Bytes out(plain.size());
    ASSERT_TRUE(fish.Encrypt(plain.data(), out.data(), out.size(), c.mode));
    EXPECT_EQ(out, Hex(c.cipher));
    // The chain restarts from the IV on every call.
    Bytes again(plain.size());
    ASSERT_TRUE(fish.Encrypt(plain.data(), again.data(), again.size(), c.mode));
    EXPECT_EQ(again, out);
    // In place, as the users file does it.
    Bytes buffer = out;
    // Chained decryption needs the previous ciphertext block after its place in the buffer has
    // been overwritten with plaintext, so this fails if the cipher does not keep a copy.
    ASSERT_TRUE(fish.Decrypt(buffer.data(), buffer.data(), buffer.size(), c.mode));
    EXPECT_EQ(buffer, plain);
    ASSERT_TRUE(fish.Encrypt(buffer.data(), buffer.data(), buffer.size(), c.mode));
    EXPECT_EQ(buffer, out);
  }
}

TEST(BlowfishTest, BadLengthsAndUnkeyedCipherAreRefused) {
  const Bytes key = Hex("0123456789ABCDEF");
  CBlowfish fish(key.data(), key.size(), 0, 0);
  const Bytes plain(16, 0x41);
  // Lengths must be a positive multiple of 8. 12 holds one whole block and a half, so the check
  // has to come before the first block is written.
  for (size_t length : {size_t{0}, size_t{12}, size_t{7}}) {
    for (int mode : {CBlowfish::kEcb, CBlowfish::kCbc, CBlowfish::kCfb}) {
      // The fill differs from the input, and the comparison below shows that a refused call wrote
      // nothing.
      Bytes out(16, 0xEE);
      EXPECT_FALSE(fish.Encrypt(plain.data(), out.data(), length, mode));
      EXPECT_FALSE(fish.Decrypt(plain.data(), out.data(), length, mode));
      EXPECT_EQ(out, Bytes(16, 0xEE));
    }
  }
  // A key of length 0 can be constructed with, but both directions then refuse even a valid length
  // of 16.
  CBlowfish unkeyed(key.data(), 0, 0, 0);
  Bytes out(16, 0xEE);
  EXPECT_FALSE(unkeyed.Encrypt(plain.data(), out.data(), 16, CBlowfish::kEcb));
  EXPECT_FALSE(unkeyed.Decrypt(plain.data(), out.data(), 16, CBlowfish::kEcb));
  EXPECT_EQ(out, Bytes(16, 0xEE));
}

}  // namespace
