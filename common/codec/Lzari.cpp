// The coder's calls: each run hands its result over only when it succeeded, and leaves the coder fresh.
#include "common/codec/Lzari.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

CLzari::CLzari() { Reset(); }

CLzari::~CLzari() = default;

// Each run sets up the ring, trees and models it reads before it starts, so a reset only needs to let go of the
// output.
void CLzari::Reset() {
  m_matchPosition = 0;
  m_matchLength = 0;
  std::vector<uint8_t>().swap(m_out);
}

bool CLzari::CompressString(std::string_view text, std::vector<uint8_t>& out) {
  return CompressBuffer(text.data(), text.size(), out);
}

bool CLzari::CompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out) {
  // The header holds the length in 32 bits.
  if (length > std::numeric_limits<uint32_t>::max()) return false;
  return Run(&CLzari::Encode, data, length, out);
}

bool CLzari::DecompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out) {
  return Run(&CLzari::Decode, data, length, out);
}

// Hands the result over only when the whole run succeeded; either way the coder starts fresh afterwards.
bool CLzari::Run(bool (CLzari::*step)(const uint8_t*, size_t), const void* data, size_t length,
                 std::vector<uint8_t>& out) {
  bool ok = false;
  if (data != nullptr || length == 0) {
    try {
      ok = (this->*step)(static_cast<const uint8_t*>(data), length);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) out = std::move(m_out);
  Reset();
  return ok;
}
