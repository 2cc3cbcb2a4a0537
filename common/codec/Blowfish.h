// Blowfish, the 64-bit block cipher with 16 rounds and the standard pi-derived tables, with ECB, CBC and
// 64-bit CFB over whole blocks; the console users file is encrypted with it.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlowfish {
 public:
  enum Mode { kEcb = 0, kCbc = 1, kCfb = 2 };  // any other mode value is ECB
  static constexpr size_t kMaxKeyLength = 56;

  // Keys the cipher with the first keyLength bytes of key (a longer key is cut to 56 bytes). The IV halves
  // start the chain of every Encrypt and Decrypt call. A key length of 0 leaves the cipher unkeyed.
  CBlowfish(const void* key, size_t keyLength, uint32_t ivLeft, uint32_t ivRight);

  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

  // length bytes from in to out (which may be the same buffer), blocks read and written big-endian. Fails and
  // leaves out untouched unless length is a non-zero multiple of 8 and the cipher is keyed. The chain is not
  // carried from one call to the next.
  bool Encrypt(const uint8_t* in, uint8_t* out, size_t length, int mode) const;
  bool Decrypt(const uint8_t* in, uint8_t* out, size_t length, int mode) const;

 private:
  uint32_t Round(uint32_t x) const;
  bool CanProcess(size_t length) const { return m_keyed && length != 0 && length % 8 == 0; }

  uint32_t m_ivLeft;
  uint32_t m_ivRight;
  bool m_keyed = false;
  uint32_t m_p[18];
  uint32_t m_s[4][256];
};
