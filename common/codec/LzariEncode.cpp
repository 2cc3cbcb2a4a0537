// Compression: the strings found in the match trees coded as literals or matches.
#include "common/codec/Lzari.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/codec/LzariCoder.h"
#include "common/codec/LzariModel.h"
#include "common/codec/LzariTrees.h"

bool CLzari::Encode(const uint8_t* in, size_t length) {
  m_out.reserve(std::max<size_t>(300, length / 2));
  const uint32_t textLength = static_cast<uint32_t>(length);
  for (size_t k = 0; k < kHeaderSize; ++k) m_out.push_back(static_cast<uint8_t>(textLength >> (8 * k)));
  if (length == 0) return true;

  Encoder encoder{m_out};
  StartModel(true);
  InitTree();
  size_t inPos = 0;
  int s = 0;
  int r = N - F;
  // A fresh run's ring: spaces, then zeros, which matches may compare past the end of a short input.
  std::memset(m_textBuf, ' ', N - F);
  std::memset(m_textBuf + N - F, 0, sizeof m_textBuf - (N - F));
  int len = 0;
  for (; len < F && inPos < length; ++len) m_textBuf[r + len] = in[inPos++];
  unsigned long textSize = static_cast<unsigned long>(len);
  unsigned long printCount = 0;
  // Only the last insertion before a symbol is coded needs its match, which only the walk finds; the others
  // mostly go between the neighbours of the string before.
  const auto insert = [this](int at, bool last) {
    if (last) {
      InsertNode<true>(at);
    } else if (!InsertBetweenNeighbours(at)) {
      InsertNode<false>(at);
    }
  };
  for (int i = 1; i <= F; ++i) InsertNode<false>(r - i);
  InsertNode<true>(r);
  do {
    if (m_matchLength > len) m_matchLength = len;
    if (m_matchLength <= THRESHOLD) {
      m_matchLength = 1;
      EncodeChar(encoder, m_textBuf[r]);
    } else {
      EncodeChar(encoder, 255 - THRESHOLD + m_matchLength);
      const uint16_t* cum = Tables::kPositionCum.data() + m_matchPosition - 1;
      encoder.Narrow(cum[0], cum[1], Tables::kPositionCum[0]);
    }
    const int lastMatchLength = m_matchLength;
    int i = 0;
    for (; i < lastMatchLength && inPos < length; ++i) {
      const uint8_t c = in[inPos++];
      DeleteNode(s);
      m_textBuf[s] = c;
      if (s < F - 1) m_textBuf[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      insert(r, i + 1 == lastMatchLength);
    }
    if ((textSize += static_cast<unsigned long>(i)) > printCount) {
      if (m_printProgress) std::printf("%12ld\r", static_cast<long>(textSize));
      printCount += 1024;
    }
    while (i++ < lastMatchLength) {
      DeleteNode(s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len == 0) continue;
      insert(r, i == lastMatchLength);
    }
  } while (len > 0);
  encoder.End();
  if (m_printProgress) {
    std::printf("In : %uu bytes\n", static_cast<unsigned>(textSize));
    std::printf("Out: %uu bytes\n", static_cast<unsigned>(m_out.size()));
    std::printf("Out/In: %.3f\n", static_cast<double>(m_out.size()) / static_cast<double>(textSize));
  }
  return true;
}

void CLzari::EncodeChar(Encoder& encoder, int ch) {
  const int sym = m_model.charToSym[ch];
  encoder.Narrow(m_model.symCum[sym - 1], m_model.symCum[sym], m_model.symCum[0]);
  UpdateModel<true>(sym);
}
