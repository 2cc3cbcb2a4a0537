#include "common/codec/Lzari.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

constexpr size_t kHeaderSize = 4;
// The decoder reads 17 bits ahead; the encoder's end code and padding cover all but at most 15 of them, so a
// whole stream is never read more than two bytes past its end. Reading further means the stream was cut.
constexpr size_t kMaxBitsPastEnd = 16;

}  // namespace

CLzari::CLzari() { Reset(); }

CLzari::~CLzari() = default;

void CLzari::Reset() {
  // The ring is zeroed, not only filled with spaces: matches may compare bytes past the end of a short input,
  // and ties between equal matches depend on what they read there.
  std::memset(m_textBuf, 0, sizeof m_textBuf);
  if (m_treeDirty) {
    std::memset(m_lson, 0, sizeof m_lson);
    std::memset(m_rson, 0, sizeof m_rson);
    std::memset(m_dad, 0, sizeof m_dad);
    m_treeDirty = false;
  }
  std::memset(m_charToSym, 0, sizeof m_charToSym);
  std::memset(m_symToChar, 0, sizeof m_symToChar);
  std::memset(m_symFreq, 0, sizeof m_symFreq);
  std::memset(m_symCum, 0, sizeof m_symCum);
  m_matchPosition = 0;
  m_matchLength = 0;
  m_low = 0;
  m_high = Q4;
  m_value = 0;
  m_shifts = 0;
  m_putBuffer = 0;
  m_putMask = 128;
  m_getBuffer = 0;
  m_getMask = 0;
  m_in = nullptr;
  m_inLength = 0;
  m_inPos = 0;
  m_bitsPastEnd = 0;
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

// ---- Encode and Decode ----

bool CLzari::Encode(const uint8_t* data, size_t length) {
  m_in = data;
  m_inLength = length;
  m_inPos = 0;
  m_out.reserve(300);
  const uint32_t textLength = static_cast<uint32_t>(length);
  for (size_t k = 0; k < kHeaderSize; ++k) m_out.push_back(static_cast<uint8_t>(textLength >> (8 * k)));
  if (length == 0) return true;

  StartModel();
  m_treeDirty = true;
  InitTree();
  int s = 0;
  int r = N - F;
  std::memset(m_textBuf, ' ', N - F);
  int len = 0;
  for (; len < F && m_inPos < m_inLength; ++len) m_textBuf[r + len] = m_in[m_inPos++];
  unsigned long textSize = static_cast<unsigned long>(len);
  unsigned long printCount = 0;
  for (int i = 1; i <= F; ++i) InsertNode(r - i);
  InsertNode(r);
  do {
    if (m_matchLength > len) m_matchLength = len;
    if (m_matchLength <= THRESHOLD) {
      m_matchLength = 1;
      EncodeChar(m_textBuf[r]);
    } else {
      EncodeChar(255 - THRESHOLD + m_matchLength);
      EncodePosition(m_matchPosition - 1);
    }
    const int lastMatchLength = m_matchLength;
    int i = 0;
    for (; i < lastMatchLength && m_inPos < m_inLength; ++i) {
      const uint8_t c = m_in[m_inPos++];
      DeleteNode(s);
      m_textBuf[s] = c;
      if (s < F - 1) m_textBuf[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      InsertNode(r);
    }
    if ((textSize += static_cast<unsigned long>(i)) > printCount) {
      if (m_printProgress) std::printf("%12ld\r", static_cast<long>(textSize));
      printCount += 1024;
    }
    while (i++ < lastMatchLength) {
      DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) InsertNode(r);
    }
  } while (len > 0);
  EncodeEnd();
  if (m_printProgress) {
    std::printf("In : %uu bytes\n", static_cast<unsigned>(textSize));
    std::printf("Out: %uu bytes\n", static_cast<unsigned>(m_out.size()));
    std::printf("Out/In: %.3f\n", static_cast<double>(m_out.size()) / static_cast<double>(textSize));
  }
  return true;
}

bool CLzari::Decode(const uint8_t* data, size_t length) {
  if (length < kHeaderSize) {
    if (m_printProgress) std::printf("\n%s\n", "Read Error");
    return false;
  }
  const size_t textSize = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 |
                          static_cast<size_t>(data[2]) << 16 | static_cast<size_t>(data[3]) << 24;
  if (textSize > m_maxDecodedLength) return false;
  if (textSize == 0) return true;
  m_in = data + kHeaderSize;
  m_inLength = length - kHeaderSize;
  m_inPos = 0;
  // Sized once: decoding never allocates per byte, and stops exactly at the declared length.
  m_out.resize(textSize);
  uint8_t* out = m_out.data();

  StartDecode();
  StartModel();
  std::memset(m_textBuf, ' ', N - F);
  int r = N - F;
  size_t count = 0;
  unsigned long printCount = 0;
  while (count < textSize) {
    const int c = DecodeChar();
    if (c < 256) {
      out[count++] = static_cast<uint8_t>(c);
      m_textBuf[r++] = static_cast<uint8_t>(c);
      r &= (N - 1);
    } else {
      const int i = (r - DecodePosition() - 1) & (N - 1);
      const int j = c - 255 + THRESHOLD;
      for (int k = 0; k < j && count < textSize; ++k) {
        const uint8_t b = m_textBuf[(i + k) & (N - 1)];
        out[count++] = b;
        m_textBuf[r++] = b;
        r &= (N - 1);
      }
    }
    if (m_bitsPastEnd > kMaxBitsPastEnd) return false;
    if (count > printCount) {
      if (m_printProgress) std::printf("%12lu\r", static_cast<unsigned long>(count));
      printCount += 1024;
    }
  }
  if (m_printProgress) std::printf("%12lu\n", static_cast<unsigned long>(count));
  return true;
}

// ---- LZSS with multiple binary trees ----

void CLzari::InitTree() {
  for (int i = N + 1; i <= N + 256; ++i) m_rson[i] = NIL;
  for (int i = 0; i < N; ++i) m_dad[i] = NIL;
}

// Length of the common prefix of the two F-byte strings, counted from their second byte (their first always
// matches); cmp gets the difference of the first bytes that differ. Reads up to 7 bytes past the strings.
inline int CLzari::MatchLength(const uint8_t* key, const uint8_t* other, int& cmp) {
  for (int i = 1; i < F; i += 8) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, key + i, 8);
    std::memcpy(&b, other + i, 8);
    if (const uint64_t diff = a ^ b; diff != 0) {
      const int bits = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
      const int at = i + bits / 8;
      if (at >= F) break;
      cmp = key[at] - other[at];
      return at;
    }
  }
  return F;
}

// Inserts the F-byte string at r into its tree and leaves the longest match (the nearest among equally long
// ones) in m_matchPosition / m_matchLength. A full-length match replaces the older node.
void CLzari::InsertNode(int r) {
  const uint8_t* key = &m_textBuf[r];
  int cmp = 1;
  int p = N + 1 + key[0];
  m_rson[r] = m_lson[r] = NIL;
  m_matchLength = 0;
  for (;;) {
    if (cmp >= 0) {
      if (m_rson[p] != NIL) {
        p = m_rson[p];
      } else {
        m_rson[p] = r;
        m_dad[r] = p;
        return;
      }
    } else {
      if (m_lson[p] != NIL) {
        p = m_lson[p];
      } else {
        m_lson[p] = r;
        m_dad[r] = p;
        return;
      }
    }
    const int i = MatchLength(key, &m_textBuf[p], cmp);
    if (i > THRESHOLD) {
      if (i > m_matchLength) {
        m_matchPosition = (r - p) & (N - 1);
        if ((m_matchLength = i) >= F) break;
      } else if (i == m_matchLength) {
        const int temp = (r - p) & (N - 1);
        if (temp < m_matchPosition) m_matchPosition = temp;
      }
    }
  }
  m_dad[r] = m_dad[p];
  m_lson[r] = m_lson[p];
  m_rson[r] = m_rson[p];
  m_dad[m_lson[p]] = r;
  m_dad[m_rson[p]] = r;
  if (m_rson[m_dad[p]] == p) {
    m_rson[m_dad[p]] = r;
  } else {
    m_lson[m_dad[p]] = r;
  }
  m_dad[p] = NIL;
}

void CLzari::DeleteNode(int p) {
  if (m_dad[p] == NIL) return;
  int q;
  if (m_rson[p] == NIL) {
    q = m_lson[p];
  } else if (m_lson[p] == NIL) {
    q = m_rson[p];
  } else {
    q = m_lson[p];
    if (m_rson[q] != NIL) {
      do {
        q = m_rson[q];
      } while (m_rson[q] != NIL);
      m_rson[m_dad[q]] = m_lson[q];
      m_dad[m_lson[q]] = m_dad[q];
      m_lson[q] = m_lson[p];
      m_dad[m_lson[p]] = q;
    }
    m_rson[q] = m_rson[p];
    m_dad[m_rson[p]] = q;
  }
  m_dad[q] = m_dad[p];
  if (m_rson[m_dad[p]] == p) {
    m_rson[m_dad[p]] = q;
  } else {
    m_lson[m_dad[p]] = q;
  }
  m_dad[p] = NIL;
}

// ---- Models ----

void CLzari::StartModel() {
  m_symCum[N_CHAR] = 0;
  for (int sym = N_CHAR; sym >= 1; --sym) {
    const int ch = sym - 1;
    m_charToSym[ch] = sym;
    m_symToChar[sym] = ch;
    m_symFreq[sym] = 1;
    m_symCum[sym - 1] = m_symCum[sym] + m_symFreq[sym];
  }
  m_symFreq[0] = 0;  // sentinel, never equal to m_symFreq[1]
}

const uint32_t* CLzari::PositionCum() {
  static const auto table = [] {
    std::array<uint32_t, N + 1> cum{};
    for (int i = N; i >= 1; --i) cum[i - 1] = cum[i] + 10000 / (i + 200);
    return cum;
  }();
  return table.data();
}

// Counts the symbol and moves it ahead of the symbols of equal frequency; halves all counts at the limit.
void CLzari::UpdateModel(int sym) {
  if (m_symCum[0] >= MAX_CUM) {
    uint32_t c = 0;
    for (int i = N_CHAR; i > 0; --i) {
      m_symCum[i] = c;
      c += (m_symFreq[i] = (m_symFreq[i] + 1) >> 1);
    }
    m_symCum[0] = c;
  }
  // Frequencies never rise from symbol 1 on, so the first of those equal to sym's is found by halving; the
  // sentinel 0 at index 0 is below them all.
  int i =
      static_cast<int>(std::lower_bound(m_symFreq + 1, m_symFreq + sym, m_symFreq[sym], std::greater<>()) - m_symFreq);
  if (i < sym) {
    const int chI = m_symToChar[i];
    const int chSym = m_symToChar[sym];
    m_symToChar[i] = chSym;
    m_symToChar[sym] = chI;
    m_charToSym[chI] = sym;
    m_charToSym[chSym] = i;
  }
  ++m_symFreq[i];
  while (--i >= 0) ++m_symCum[i];
}

// ---- Arithmetic encoder ----

void CLzari::PutBit(bool bit) {
  if (bit) m_putBuffer |= m_putMask;
  if ((m_putMask >>= 1) == 0) {
    m_out.push_back(static_cast<uint8_t>(m_putBuffer));
    m_putBuffer = 0;
    m_putMask = 128;
  }
}

// One bit followed by the pending opposite bits.
void CLzari::Output(bool bit) {
  PutBit(bit);
  for (; m_shifts > 0; --m_shifts) PutBit(!bit);
}

// Narrows [low, high) to the part [cumLow, cumHigh) of total, then shifts out the bits that are settled.
void CLzari::EncodeRange(uint32_t cumHigh, uint32_t cumLow, uint32_t total) {
  const uint32_t range = m_high - m_low;
  m_high = m_low + (range * cumHigh) / total;
  m_low += (range * cumLow) / total;
  for (;;) {
    if (m_high <= Q2) {
      Output(false);
    } else if (m_low >= Q2) {
      Output(true);
      m_low -= Q2;
      m_high -= Q2;
    } else if (m_low >= Q1 && m_high <= Q3) {
      ++m_shifts;
      m_low -= Q1;
      m_high -= Q1;
    } else {
      break;
    }
    m_low += m_low;
    m_high += m_high;
  }
}

void CLzari::EncodeChar(int ch) {
  const int sym = m_charToSym[ch];
  EncodeRange(m_symCum[sym - 1], m_symCum[sym], m_symCum[0]);
  UpdateModel(sym);
}

void CLzari::EncodePosition(int position) {
  EncodeRange(m_positionCum[position], m_positionCum[position + 1], m_positionCum[0]);
}

// Two bits name the quarter that low is in; seven zero bits flush the last partial byte.
void CLzari::EncodeEnd() {
  ++m_shifts;
  Output(m_low >= Q1);
  for (int i = 0; i < 7; ++i) PutBit(false);
}

// ---- Arithmetic decoder ----

// Bits past the end of the input read as 1 bits.
bool CLzari::GetBit() {
  if ((m_getMask >>= 1) == 0) {
    if (m_inPos < m_inLength) {
      m_getBuffer = m_in[m_inPos++];
    } else {
      m_getBuffer = 0xFFu;
      m_bitsPastEnd += 8;
    }
    m_getMask = 128;
  }
  return (m_getBuffer & m_getMask) != 0;
}

// Over a falling cumulative table cum[0 .. last]: 1 when x >= cum[1], last when cum[last] > x, else the i with
// cum[i - 1] > x >= cum[i].
int CLzari::SearchCum(const uint32_t* cum, int last, uint32_t x) {
  int i = 1;
  int j = last;
  while (i < j) {
    const int k = (i + j) / 2;
    if (cum[k] > x) {
      i = k + 1;
    } else {
      j = k;
    }
  }
  return i;
}

// Where value lies in [low, high), scaled to total.
uint32_t CLzari::DecodeTarget(uint32_t total) const { return ((m_value - m_low + 1) * total - 1) / (m_high - m_low); }

void CLzari::StartDecode() {
  for (int i = 0; i < M + 2; ++i) m_value = 2 * m_value + (GetBit() ? 1 : 0);
}

// The decoder's side of EncodeRange, keeping value with low and high.
void CLzari::DecodeRange(uint32_t cumHigh, uint32_t cumLow, uint32_t total) {
  const uint32_t range = m_high - m_low;
  m_high = m_low + (range * cumHigh) / total;
  m_low += (range * cumLow) / total;
  for (;;) {
    if (m_low >= Q2) {
      m_value -= Q2;
      m_low -= Q2;
      m_high -= Q2;
    } else if (m_low >= Q1 && m_high <= Q3) {
      m_value -= Q1;
      m_low -= Q1;
      m_high -= Q1;
    } else if (m_high > Q2) {
      break;
    }
    m_low += m_low;
    m_high += m_high;
    m_value = 2 * m_value + (GetBit() ? 1 : 0);
  }
}

int CLzari::DecodeChar() {
  const int sym = SearchCum(m_symCum, N_CHAR, DecodeTarget(m_symCum[0]));
  DecodeRange(m_symCum[sym - 1], m_symCum[sym], m_symCum[0]);
  const int ch = m_symToChar[sym];
  UpdateModel(sym);
  return ch;
}

int CLzari::DecodePosition() {
  const int position = SearchCum(m_positionCum, N, DecodeTarget(m_positionCum[0])) - 1;
  DecodeRange(m_positionCum[position], m_positionCum[position + 1], m_positionCum[0]);
  return position;
}
