// Datagrams of any shape as node status answers: the reader never reads past them, and what it accepts
// keeps its promises (a name of at most 15 bytes without blanks or zero bytes, the MAC behind the names).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/machines/core/NbtQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The answer's own transaction id is expected, so that the fuzzer gets past that check.
  const uint16_t transactionId = size >= 2 ? static_cast<uint16_t>((data[0] << 8) | data[1]) : 0;
  const NbtPeer peer{0x0100007F, kNbtNamePort};
  NbtNodeStatus status;
  if (!ParseNbtStatAnswer(data, size, peer, peer, transactionId, status)) return 0;
  if (size < 57) __builtin_trap();
  const size_t macAt = 57 + 18 * size_t{data[56]};
  if (macAt + 6 > size || std::memcmp(status.mac.data(), data + macAt, 6) != 0) __builtin_trap();
  if (status.name.size() > 15 || status.name.find_first_of(std::string_view(" \0", 2)) != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
