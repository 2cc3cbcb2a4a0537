// The input form of the fuzz targets that take decoded packets (requests or replies): messages one after the
// other, each a two-byte little-endian type, a two-byte little-endian body length and the body, which is split
// into key:value fields as a packet's decoded body is. A last message whose body is cut short takes what is
// there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/FieldList.h"
#include "link/PacketParser.h"

struct FuzzMessage {
  uint32_t type = 0;
  FieldList fields;
};

inline bool NextFuzzMessage(const uint8_t*& data, size_t& size, FuzzMessage& out) {
  if (size < 4) return false;
  out.type = data[0] | uint32_t{data[1]} << 8;
  const size_t length = std::min<size_t>(data[2] | size_t{data[3]} << 8, size - 4);
  CPacketParser::ParseBody(reinterpret_cast<const char*>(data + 4), length, out.fields);
  data += 4 + length;
  size -= 4 + length;
  return true;
}

// The same form written out, for the seed corpora: a message of type with the decoded body of fields.
inline void AppendFuzzMessage(uint32_t type, const FieldList& fields, std::string& out) {
  std::string body;
  SerializeFields(fields, body);
  const size_t length = std::min<size_t>(body.size(), 0xFFFF);
  for (uint32_t value : {type & 0xFFFF, uint32_t(length)}) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
  }
  out.append(body, 0, length);
}
