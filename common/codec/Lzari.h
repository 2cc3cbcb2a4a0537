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

  bool Run(bool (CLzari::*step)(const uint8_t*, size_t), const void* data, size_t length, std::vector<uint8_t>& out);
  bool Encode(const uint8_t* data, size_t length);
  bool Decode(const uint8_t* data, size_t length);

  void InitTree();
  static int MatchLength(const uint8_t* key, const uint8_t* other, int& cmp);
  void InsertNode(int r);
  void DeleteNode(int p);

  void StartModel();
  void UpdateModel(int sym);

  void PutBit(bool bit);
  void Output(bool bit);
  void EncodeChar(int ch);
  void EncodePosition(int position);
  void EncodeRange(uint32_t cumHigh, uint32_t cumLow, uint32_t total);
  void EncodeEnd();

  bool GetBit();
  static int SearchCum(const uint32_t* cum, int last, uint32_t x);
  uint32_t DecodeTarget(uint32_t total) const;
  void DecodeRange(uint32_t cumHigh, uint32_t cumLow, uint32_t total);
  void StartDecode();
  int DecodeChar();
  int DecodePosition();

  size_t m_maxDecodedLength = kDefaultMaxDecodedLength;
  bool m_printProgress = false;

  // Ring and trees. lson/rson/dad of node i; rson[N + 1 + c] is the root of the tree of strings starting with c.
  // The ring has N + F - 1 bytes; the slack after it, always zero, lets the match search compare 8 bytes at once.
  static constexpr int kSlack = 8;
  uint8_t m_textBuf[N + F - 1 + kSlack];
  int m_matchPosition;
  int m_matchLength;
  // Only the encoder touches the trees; a reset after a decode need not clear them again.
  bool m_treeDirty = true;
  int m_lson[N + 1];
  int m_rson[N + 257];
  int m_dad[N + 1];

  // Models.
  int m_charToSym[N_CHAR];
  int m_symToChar[N_CHAR + 1];
  uint32_t m_symFreq[N_CHAR + 1];
  uint32_t m_symCum[N_CHAR + 1];
  // The position model never adapts, so its table is computed once for the process.
  static const uint32_t* PositionCum();
  const uint32_t* m_positionCum = PositionCum();

  // Arithmetic coder.
  uint32_t m_low;
  uint32_t m_high;
  uint32_t m_value;
  int m_shifts;
  uint32_t m_putBuffer;
  uint32_t m_putMask;
  uint32_t m_getBuffer;
  uint32_t m_getMask;

  // Input range and output.
  const uint8_t* m_in;
  size_t m_inLength;
  size_t m_inPos;
  size_t m_bitsPastEnd;
  std::vector<uint8_t> m_out;
};
