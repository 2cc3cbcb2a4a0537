#include "tests/support/PacketTestUtil.h"

// Feeds one whole packet to a fresh parser and pops it.
std::optional<DecodedPacket> Decode(const std::string& packet) {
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
std::vector<DecodedPacket> DecodeAll(const std::string& bytes) {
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
