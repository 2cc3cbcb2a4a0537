// Decodes arbitrary bytes under a small cap, then checks that the same bytes survive a compression round trip.
#include "common/codec/Lzari.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kCap = 1 << 16;

// Little-endian, so the bytes 00 01 00 00 give 256; under four bytes counts as 0, so a decode that
// accepts those must yield nothing.
uint32_t DeclaredLength(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
         static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLzari coder;

  // A refused decode must leave the caller's vector as it was; the marker byte exposes clearing or
  // partial output.
  const std::vector<uint8_t> sentinel{0xA5};
  std::vector<uint8_t> out = sentinel;
  coder.SetMaxDecodedLength(kCap);
  if (coder.DecompressBuffer(data, size, out)) {
    if (out.size() != DeclaredLength(data, size)) std::abort();
  } else if (out != sentinel) {
    std::abort();
  }

  std::vector<uint8_t> stream;
  // Holds for empty input too, which must compress and declare 0.
  if (!coder.CompressBuffer(data, size, stream) || DeclaredLength(stream.data(), stream.size()) != size) std::abort();
  std::vector<uint8_t> back;
  // The static coder still has the 65,536-byte cap, which longer inputs would exceed; the exact
  // size must suffice.
  coder.SetMaxDecodedLength(size);
  if (!coder.DecompressBuffer(stream.data(), stream.size(), back)) std::abort();
  if (back != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
