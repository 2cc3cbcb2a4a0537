// LZARI coder (LZSS over a 4096-byte ring with adaptive arithmetic coding) behind a little-endian 32-bit
// length: the compression of every message body and log record, bit for bit what the peers speak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CLzari {
 public:
  static constexpr size_t kDefaultMaxDecodedLength = 64 * 65536;

  CLzari();
  virtual ~CLzari();
  CLzari(const CLzari&) = delete;
  CLzari& operator=(const CLzari&) = delete;

  // Each call replaces out with the result and returns true; on failure out is left exactly as it was.
  bool CompressString(std::string_view text, std::vector<uint8_t>& out);
  bool CompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out);
  // Fails on a stream shorter than its header, one that declares more than MaxDecodedLength() bytes, and one
  // whose coded bits run out well before the declared length is reached.
  bool DecompressBuffer(const void* data, size_t length, std::vector<uint8_t>& out);

  // Back to the state of a fresh run; every call above ends with it.
  void Reset();

  void SetMaxDecodedLength(size_t length) { m_maxDecodedLength = length; }
  size_t MaxDecodedLength() const { return m_maxDecodedLength; }
  // Progress and error lines on standard output, as the command-line coder prints them; off by default.
  void SetPrintProgress(bool on) { m_printProgress = on; }

 private:
  static constexpr int N = 4096;
  static constexpr int F = 60;
  static constexpr int THRESHOLD = 2;
  static constexpr int NIL = N;
  static constexpr int N_CHAR = 256 - THRESHOLD + F;
  static constexpr int M = 15;
  static constexpr uint32_t Q1 = 1u << M;
  static constexpr uint32_t Q2 = 2 * Q1;
  static constexpr uint32_t Q3 = 3 * Q1;
  static constexpr uint32_t Q4 = 4 * Q1;
  static constexpr uint32_t MAX_CUM = Q1 - 1;
  // The uncompressed length, little-endian, before the coded bits.
  static constexpr size_t kHeaderSize = 4;

  struct Tables;
  struct Encoder;
  struct Decoder;

  bool Run(bool (CLzari::*step)(const uint8_t*, size_t), const void* data, size_t length, std::vector<uint8_t>& out);
  bool Encode(const uint8_t* data, size_t length);
  bool Decode(const uint8_t* data, size_t length);

  void InitTree();
  uint32_t ChildrenOf(int p) const;
  template <bool kMatch>
  void InsertNode(int r);
  template <int kSide>
  int NextUp(int x) const;
  bool InsertBetweenNeighbours(int r);
  void ReplaceNode(int r, int p);
  void DeleteNode(int p);

  void StartModel(bool encoder);
  template <bool kEncoder>
  void UpdateModel(int sym);
  // A symbol with its part [cumLow, cumHigh) of the total.
  struct Found {
    int sym;
    uint32_t cumHigh;
    uint32_t cumLow;
  };
  Found FindSymbol(uint32_t target) const;
  void EncodeChar(Encoder& encoder, int ch);

  size_t m_maxDecodedLength = kDefaultMaxDecodedLength;
  bool m_printProgress = false;

  // Ring and trees, used by the encoder alone (the decoder copies from its output). m_child[i][0] and
  // m_child[i][1] are the left and right child of node i; m_child[N + 1 + c][1] is the root of the tree of
  // strings starting with c. The ring has N + F - 1 bytes; the slack after it, always zero, lets the match search
  // read 16 bytes at once, from any node and from NIL.
  static constexpr int kSlack = 16;
  uint8_t m_textBuf[N + F - 1 + kSlack];
  int m_matchPosition;
  int m_matchLength;
  uint16_t m_child[N + 257][2];
  uint16_t m_dad[N + 1];
  // The neighbours in its tree of the string inserted last, the one below it and the one above, each as the
  // number of bytes it shares with it over 12 bits of its node; fewer than 2 bytes when there is no such neighbour
  // or it is not kept. Every insertion writes them.
  uint32_t m_below;
  uint32_t m_above;

  // Symbol model; no count ever exceeds MAX_CUM. The cumulative table is padded with zeros to whole vectors.
  static constexpr int kCumEntries = (N_CHAR + 1 + 7) / 8 * 8;
  // One block, so that a run starts it with one copy; the decoder never maps characters to symbols, which stand
  // last.
  struct Model {
    alignas(16) uint16_t symCum[kCumEntries];
    uint16_t symFreq[N_CHAR + 1];
    uint16_t symToChar[N_CHAR + 1];
    uint16_t charToSym[N_CHAR];
  };
  Model m_model;
  // For every count, the first symbol with it, valid while some symbol has it (for 1, N_CHAR + 1 when none has).
  // Kept apart from the model: a run sets only the entry for 1, and every other is written before it is relied on.
  uint16_t m_firstOfFreq[MAX_CUM + 1] = {};

  std::vector<uint8_t> m_out;
};
