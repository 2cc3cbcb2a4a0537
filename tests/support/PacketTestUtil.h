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
std::optional<DecodedPacket> Decode(const std::string& packet);

// Every whole packet of a byte stream, in order.
std::vector<DecodedPacket> DecodeAll(const std::string& bytes);
