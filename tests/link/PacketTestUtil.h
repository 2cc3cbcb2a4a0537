// Small helpers of the packet tests: byte access to packets and round trips through a parser.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "link/FieldList.h"
#include "link/PacketHeader.h"
#include "link/PacketParser.h"

inline const uint8_t* Bytes(const std::string& packet) { return reinterpret_cast<const uint8_t*>(packet.data()); }
inline uint8_t* Bytes(std::string& packet) { return reinterpret_cast<uint8_t*>(packet.data()); }

inline void PutU32(std::string& packet, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) packet[offset + i] = static_cast<char>(value >> (8 * i));
}

inline void PutU64(std::string& packet, size_t offset, uint64_t value) {
  for (int i = 0; i < 8; ++i) packet[offset + i] = static_cast<char>(value >> (8 * i));
}

struct DecodedPacket {
  PacketHeader header;
  FieldList fields;
};

// Feeds one whole packet to a fresh parser and pops it.
inline std::optional<DecodedPacket> Decode(const std::string& packet) {
  CPacketParser parser;
  std::vector<uint8_t> buffer(packet.begin(), packet.end());
  size_t remaining = 0;
  parser.Feed(buffer.data(), buffer.size(), remaining);
  DecodedPacket decoded;
  const PacketHeader* header = parser.Pop(decoded.fields);
  if (!header || remaining != 0) return std::nullopt;
  decoded.header = *header;
  return decoded;
}

// Every whole packet of a byte stream, in order.
inline std::vector<DecodedPacket> DecodeAll(const std::string& bytes) {
  CPacketParser parser;
  std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
  size_t remaining = 0;
  parser.Feed(buffer.data(), buffer.size(), remaining);
  std::vector<DecodedPacket> packets;
  DecodedPacket packet;
  while (const PacketHeader* header = parser.Pop(packet.fields)) {
    packet.header = *header;
    packets.push_back(packet);
  }
  return packets;
}
