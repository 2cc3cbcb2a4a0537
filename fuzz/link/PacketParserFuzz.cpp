// Received bytes of any shape through the framer, in pieces as a socket delivers them, then every packet popped.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/PacketParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the size of the pieces; 0 delivers everything at once.
  const size_t piece = data[0] == 0 ? size : data[0];
  ++data, --size;

  CPacketParser parser;
  std::vector<uint8_t> buffer(kPacketHeaderSize + kMaxWireBodyLength);
  size_t fill = 0;
  FieldList fields;
  for (size_t at = 0; at < size;) {
    const size_t chunk = std::min({piece, size - at, buffer.size() - fill});
    std::memcpy(buffer.data() + fill, data + at, chunk);
    at += chunk;
    parser.Feed(buffer.data(), fill + chunk, fill);
    // A buffer holds one whole legal packet, so a full buffer always moves on.
    if (fill >= buffer.size()) __builtin_trap();
    while (const PacketHeader* header = parser.Pop(fields)) {
      if (header->m_dwBodyLength > 64u * 65536) __builtin_trap();
    }
  }
  CPacketParser::ParseBody(reinterpret_cast<const char*>(data), size, fields);
  return 0;
}
