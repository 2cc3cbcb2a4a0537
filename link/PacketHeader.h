// The fixed 46-byte header in front of every packet on the links and every record in the log files.
// Always written and read field by field in little-endian order; the struct itself is never put on the wire.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kPacketHeaderSize = 46;
inline constexpr uint32_t kPacketMagic = 0x4E56524F;
// Accepted on receive only: the bytes "HLP!".
inline constexpr uint32_t kPacketMagicHelp = 0x21504C48;
// The longest body a received header may announce.
inline constexpr uint32_t kMaxWireBodyLength = 65536;

struct PacketHeader {
  uint32_t m_dwMagic = 0;
  uint32_t m_dwType = 0;
  uint32_t m_dwService = 0;
  // Requests: two u32 words (the id argument, then 0). Log records: the account name, not NUL-terminated.
  uint8_t m_szAccount[8] = {};
  // IPv4 address in network byte order: the wire bytes are the octets in order.
  uint32_t m_dwIp = 0;
  uint8_t m_Mac[6] = {};
  uint8_t m_Flags[4] = {};
  // FILETIME of the local clock.
  uint64_t m_Time = 0;
  // On the wire the scrambled, compressed length; in a packet the parser has queued, the decoded length.
  uint32_t m_dwBodyLength = 0;

  uint32_t AccountWord(int index) const;
  void SetAccountWords(uint32_t first, uint32_t second);

  // Writes exactly kPacketHeaderSize bytes.
  void Write(uint8_t* out) const;
  // Reads exactly kPacketHeaderSize bytes.
  static PacketHeader Read(const uint8_t* in);
};

// Only the body length, read without decoding the rest.
uint32_t ReadBodyLength(const uint8_t* header);
void WriteBodyLength(uint8_t* header, uint32_t length);

// The current local time as a FILETIME: 100 ns units since 1601-01-01 on the local clock (not UTC).
uint64_t LocalFileTimeNow();
