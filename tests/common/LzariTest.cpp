// The LZARI coder: golden streams, round trips, calls in a row, and truncated or short streams that fail.
#include "common/codec/Lzari.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A plain transcription of the published LZARI program (N 4096, F 60, THRESHOLD 2, M 15) with its file reads
// and writes turned into byte vectors: the yardstick for bit-exactness. One object is one run of the program.
struct ReferenceLzari {
  enum { N = 4096, F = 60, TH = 2, NIL = N, NCHAR = 256 - TH + F };
  static constexpr unsigned long Q1 = 1ul << 15, Q2 = 2 * Q1, Q3 = 3 * Q1, Q4 = 4 * Q1, MAXCUM = Q1 - 1;

  unsigned char buf[N + F - 1] = {};
  int mpos = 0, mlen = 0, lson[N + 1] = {}, rson[N + 257] = {}, dad[N + 1] = {};
  int c2s[NCHAR] = {}, s2c[NCHAR + 1] = {};
  unsigned freq[NCHAR + 1] = {}, cum[NCHAR + 1] = {}, pcum[N + 1] = {};
  unsigned long low = 0, high = Q4, value = 0;
  int shifts = 0;
  unsigned putBuf = 0, putMask = 128, getBuf = 0, getMask = 0;
  Bytes in, out;
  size_t at = 0;

  int Getc() { return at < in.size() ? in[at++] : EOF; }
  void PutBit(int bit) {
    if (bit) putBuf |= putMask;
    if ((putMask >>= 1) == 0) {
      out.push_back(static_cast<uint8_t>(putBuf));
      putBuf = 0;
      putMask = 128;
    }
  }
  int GetBit() {
    if ((getMask >>= 1) == 0) {
      getBuf = static_cast<unsigned>(Getc());
      getMask = 128;
    }
    return (getBuf & getMask) != 0;
  }
  void InsertNode(int r) {
    int i, p, cmp = 1;
    unsigned char* key = &buf[r];
    p = N + 1 + key[0];
    rson[r] = lson[r] = NIL;
    mlen = 0;
    for (;;) {
      int& next = cmp >= 0 ? rson[p] : lson[p];
      if (next == NIL) {
        next = r;
        dad[r] = p;
        return;
      }
      p = next;
      for (i = 1; i < F; i++)
        if ((cmp = key[i] - buf[p + i]) != 0) break;
      if (i > TH) {
        if (i > mlen) {
          mpos = (r - p) & (N - 1);
          if ((mlen = i) >= F) break;
        } else if (i == mlen && ((r - p) & (N - 1)) < mpos) {
          mpos = (r - p) & (N - 1);
        }
      }
    }
    dad[r] = dad[p];
    lson[r] = lson[p];
    rson[r] = rson[p];
    dad[lson[p]] = r;
    dad[rson[p]] = r;
    (rson[dad[p]] == p ? rson[dad[p]] : lson[dad[p]]) = r;
    dad[p] = NIL;
  }
  void DeleteNode(int p) {
    int q;
    if (dad[p] == NIL) return;
    if (rson[p] == NIL) {
      q = lson[p];
    } else if (lson[p] == NIL) {
      q = rson[p];
    } else {
      q = lson[p];
      if (rson[q] != NIL) {
        do q = rson[q];
        while (rson[q] != NIL);
        rson[dad[q]] = lson[q];
        dad[lson[q]] = dad[q];
        lson[q] = lson[p];
        dad[lson[p]] = q;
      }
      rson[q] = rson[p];
      dad[rson[p]] = q;
    }
    dad[q] = dad[p];
    (rson[dad[p]] == p ? rson[dad[p]] : lson[dad[p]]) = q;
    dad[p] = NIL;
  }
  void StartModel() {
    for (int sym = NCHAR; sym >= 1; sym--) {
      c2s[sym - 1] = sym;
      s2c[sym] = sym - 1;
      freq[sym] = 1;
      cum[sym - 1] = cum[sym] + 1;
    }
    for (int i = N; i >= 1; i--) pcum[i - 1] = pcum[i] + 10000 / (i + 200);
  }
  void UpdateModel(int sym) {
    int i, c = 0;
    if (cum[0] >= MAXCUM) {
      for (i = NCHAR; i > 0; i--) {
        cum[i] = c;
        c += (freq[i] = (freq[i] + 1) >> 1);
      }
      cum[0] = c;
    }
    for (i = sym; freq[i] == freq[i - 1]; i--) {
    }
    if (i < sym) {
      int a = s2c[i], b = s2c[sym];
      s2c[i] = b;
      s2c[sym] = a;
      c2s[a] = sym;
      c2s[b] = i;
    }
    freq[i]++;
    while (--i >= 0) cum[i]++;
  }
  void Output(int bit) {
    PutBit(bit);
    for (; shifts > 0; shifts--) PutBit(!bit);
  }
  void EncodeRange(unsigned hi, unsigned lo, unsigned total) {
    unsigned long range = high - low;
    high = low + range * hi / total;
    low += range * lo / total;
    for (;;) {
      if (high <= Q2) {
        Output(0);
      } else if (low >= Q2) {
        Output(1);
        low -= Q2;
        high -= Q2;
      } else if (low >= Q1 && high <= Q3) {
        shifts++;
        low -= Q1;
        high -= Q1;
      } else {
        break;
      }
      low += low;
      high += high;
    }
  }
  void EncodeChar(int ch) {
    int sym = c2s[ch];
    EncodeRange(cum[sym - 1], cum[sym], cum[0]);
    UpdateModel(sym);
  }
  void DecodeRange(unsigned hi, unsigned lo, unsigned total) {
    unsigned long range = high - low;
    high = low + range * hi / total;
    low += range * lo / total;
    for (;;) {
      if (low >= Q2) {
        value -= Q2;
        low -= Q2;
        high -= Q2;
      } else if (low >= Q1 && high <= Q3) {
        value -= Q1;
        low -= Q1;
        high -= Q1;
      } else if (high > Q2) {
        break;
      }
      low += low;
      high += high;
      value = 2 * value + GetBit();
    }
  }
  unsigned Target(unsigned total) const {
    return static_cast<unsigned>(((value - low + 1) * total - 1) / (high - low));
  }
  static int Search(const unsigned* table, int last, unsigned x) {
    int i = 1, j = last;
    while (i < j) {
      int k = (i + j) / 2;
      if (table[k] > x)
        i = k + 1;
      else
        j = k;
    }
    return i;
  }
  int DecodeChar() {
    int sym = Search(cum, NCHAR, Target(cum[0]));
    DecodeRange(cum[sym - 1], cum[sym], cum[0]);
    int ch = s2c[sym];
    UpdateModel(sym);
    return ch;
  }
  int DecodePosition() {
    int i = Search(pcum, N, Target(pcum[0]));
    DecodeRange(pcum[i - 1], pcum[i], pcum[0]);
    return i - 1;
  }

  Bytes Encode(const Bytes& text) {
    in = text;
    uint32_t size = static_cast<uint32_t>(in.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(size >> (8 * k)));
    if (size == 0) return out;
    int i, c, len, r, s, last;
    StartModel();
    for (i = N + 1; i <= N + 256; i++) rson[i] = NIL;
    for (i = 0; i < N; i++) dad[i] = NIL;
    s = 0;
    r = N - F;
    for (i = s; i < r; i++) buf[i] = ' ';
    for (len = 0; len < F && (c = Getc()) != EOF; len++) buf[r + len] = static_cast<unsigned char>(c);
    for (i = 1; i <= F; i++) InsertNode(r - i);
    InsertNode(r);
    do {
      if (mlen > len) mlen = len;
      if (mlen <= TH) {
        mlen = 1;
        EncodeChar(buf[r]);
      } else {
        EncodeChar(255 - TH + mlen);
        EncodeRange(pcum[mpos - 1], pcum[mpos], pcum[0]);
      }
      last = mlen;
      for (i = 0; i < last && (c = Getc()) != EOF; i++) {
        DeleteNode(s);
        buf[s] = static_cast<unsigned char>(c);
        if (s < F - 1) buf[s + N] = static_cast<unsigned char>(c);
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        InsertNode(r);
      }
      while (i++ < last) {
        DeleteNode(s);
        s = (s + 1) & (N - 1);
        r = (r + 1) & (N - 1);
        if (--len) InsertNode(r);
      }
    } while (len > 0);
    shifts++;
    Output(low >= Q1);
    for (i = 0; i < 7; i++) PutBit(0);
    return out;
  }

  Bytes Decode(const Bytes& stream) {
    in = stream;
    unsigned long size = 0;
    for (int k = 0; k < 4; ++k) size |= static_cast<unsigned long>(Getc()) << (8 * k);
    for (int i = 0; i < 17; i++) value = 2 * value + GetBit();
    StartModel();
    for (int i = 0; i < N - F; i++) buf[i] = ' ';
    int r = N - F;
    while (out.size() < size) {
      int c = DecodeChar();
      if (c < 256) {
        out.push_back(static_cast<uint8_t>(c));
        buf[r++] = static_cast<unsigned char>(c);
        r &= (N - 1);
      } else {
        int i = (r - DecodePosition() - 1) & (N - 1);
        for (int k = 0; k < c - 255 + TH; k++) {
          out.push_back(buf[(i + k) & (N - 1)]);
          buf[r++] = out.back();
          r &= (N - 1);
        }
      }
    }
    return out;
  }
};

Bytes ReferenceEncode(const Bytes& text) { return std::make_unique<ReferenceLzari>()->Encode(text); }

Bytes ReferenceDecode(const Bytes& stream) { return std::make_unique<ReferenceLzari>()->Decode(stream); }

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes RandomBytes(size_t size, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
  return bytes;
}

// Text, binary, runs and repeats in blocks of a few hundred bytes, so that every kind of match is coded.
Bytes MixedBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  static constexpr std::string_view kWords[] = {"<Machine IP=\"", "192.168.", "\" MAC=\"00-1A-2B\" ",   "Group=\"",
                                                "</Machine>\r\n", "上网行为", "http://www.example.com/"};
  Bytes bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    switch (rng() % 4) {
      case 0: {
        const auto word = kWords[rng() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        break;
      }
      case 1:
        bytes.insert(bytes.end(), rng() % 200, static_cast<uint8_t>(rng()));
        break;
      case 2:
        for (uint32_t n = rng() % 300; n > 0; --n) bytes.push_back(static_cast<uint8_t>(rng()));
        break;
      default: {
        // A copy of something up to 5000 bytes back, beyond the ring's reach as often as within it.
        if (bytes.empty()) break;
        const size_t back = 1 + rng() % std::min<size_t>(bytes.size(), 5000);
        const size_t from = bytes.size() - back;
        for (uint32_t n = 0, count = rng() % 100; n < count; ++n) bytes.push_back(bytes[from + n]);
        break;
      }
    }
  }
  bytes.resize(size);
  return bytes;
}

Bytes Compress(CLzari& coder, const Bytes& text) {
  Bytes out;
  EXPECT_TRUE(coder.CompressBuffer(text.data(), text.size(), out));
  return out;
}

class LzariTest : public ::testing::Test {
 protected:
  std::unique_ptr<CLzari> coder = std::make_unique<CLzari>();
};

// "A" worked through the coder by hand: symbol 66 of 314 gives the bits 1100101, the end code 01, then
// seven zero bits of padding.
TEST_F(LzariTest, GoldenStreamsOfTheAlgorithm) {
  struct Case {
    std::string_view text;
    Bytes stream;
  } cases[] = {
      {"A", {0x01, 0x00, 0x00, 0x00, 0xCA, 0x80}},
      {std::string_view("                                                                                "
                        "                    "),
       {0x64, 0x00, 0x00, 0x00, 0x00, 0xBD, 0x9F, 0x39, 0xA0}},
      {"I am Sam. Sam I am. That Sam-I-am! That Sam-I-am! I do not like that Sam-I-am!",
       {0x4E, 0x00, 0x00, 0x00, 0xC4, 0x65, 0x72, 0xB4, 0x97, 0x9B, 0xBF, 0xBC, 0x05, 0x83, 0x85, 0x17, 0x46,
        0xC6, 0x32, 0xFC, 0x1F, 0x2D, 0x56, 0x5E, 0xBF, 0x21, 0x0B, 0xE8, 0xC8, 0x5E, 0xC5, 0x70, 0x09, 0xA1,
        0xD5, 0x17, 0x5A, 0xCC, 0x37, 0x27, 0x8C, 0xC6, 0x56, 0x6D, 0x11, 0x85, 0xF0, 0xF9, 0x75, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Bytes out;
    ASSERT_TRUE(coder->CompressString(c.text, out));
    EXPECT_EQ(out, c.stream);
    EXPECT_EQ(ReferenceEncode(FromText(c.text)), c.stream);
    Bytes back;
    ASSERT_TRUE(coder->DecompressBuffer(c.stream.data(), c.stream.size(), back));
    EXPECT_EQ(back, FromText(c.text));
  }
}

TEST_F(LzariTest, EmptyInputIsTheBareHeader) {
  Bytes out{1, 2, 3};
  ASSERT_TRUE(coder->CompressString("", out));
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));
  Bytes back{9};
  ASSERT_TRUE(coder->DecompressBuffer(out.data(), out.size(), back));
  EXPECT_TRUE(back.empty());
}

TEST_F(LzariTest, HundredSpacesRoundTrip) {
  const std::string spaces(100, ' ');
  Bytes out;
  ASSERT_TRUE(coder->CompressString(spaces, out));
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0x64, 0, 0, 0}));
  Bytes back;
  ASSERT_TRUE(coder->DecompressBuffer(out.data(), out.size(), back));
  EXPECT_EQ(back, FromText(spaces));
}

TEST_F(LzariTest, CallsInARowAgree) {
  const Bytes text = MixedBytes(20000, 7);
  const Bytes first = Compress(*coder, text);
  const Bytes other = Compress(*coder, RandomBytes(3000, 8));
  EXPECT_EQ(Compress(*coder, text), first);
  Bytes a, b;
  ASSERT_TRUE(coder->DecompressBuffer(first.data(), first.size(), a));
  ASSERT_TRUE(coder->DecompressBuffer(other.data(), other.size(), b));
  ASSERT_TRUE(coder->DecompressBuffer(first.data(), first.size(), b));
  EXPECT_EQ(a, text);
  EXPECT_EQ(b, text);
}

// Every input is compressed bit for bit as the published program does and comes back whole, through the
// reference decoder as well as ours.
TEST_F(LzariTest, RoundTripsMatchThePublishedProgram) {
  Bytes all256;
  for (int i = 0; i < 256; ++i) all256.push_back(static_cast<uint8_t>(i));
  Bytes allTwice = all256;
  allTwice.insert(allTwice.end(), all256.rbegin(), all256.rend());
  struct Case {
    const char* name;
    Bytes text;
  } cases[] = {
      {"one zero byte", Bytes{0}},
      {"three bytes", FromText("abc")},
      {"shorter than the look-ahead", FromText("the quick brown fox")},
      {"exactly F bytes", RandomBytes(60, 1, 4)},
      {"text", FromText("<Policy><Group ID=\"0\" Name=\"Default\"/><Group ID=\"1\" Name=\"Sales\"/></Policy>\r\n")},
      {"all 256 byte values", all256},
      {"all 256 byte values both ways", allTwice},
      {"binary", RandomBytes(5000, 2)},
      {"small alphabet", RandomBytes(9000, 3, 3)},
      {"long run of zeros", Bytes(10000, 0)},
      {"long run of spaces", Bytes(10000, ' ')},
      {"run after text",
       [] {
         Bytes b = FromText("header:");
         b.insert(b.end(), 7000, 0xFF);
         return b;
       }()},
      {"mixed, past the ring", MixedBytes(70000, 4)},
      // Found by search: the interval straddles the middle 32 times and more before a bit settles, and the bits
      // that settle with those waiting exceed one word.
      {"a long wait for a settled bit",
       [] {
         std::mt19937 rng(83076);
         const uint32_t alphabet = 2 + rng() % 254;
         Bytes b(100 + rng() % 20000);
         for (auto& byte : b) byte = static_cast<uint8_t>(rng() % alphabet);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = Compress(*coder, c.text);
    ASSERT_EQ(stream, ReferenceEncode(c.text));
    Bytes back;
    ASSERT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), back));
    EXPECT_EQ(back, c.text);
    EXPECT_EQ(ReferenceDecode(stream), c.text);
  }
}

// Inputs built to reach the corners of the coder's tables: matches at distances all across the ring and of every
// length, and every symbol coded so often that after the first halving of the counts none is counted once.
TEST_F(LzariTest, EveryDistanceAndLengthAndAModelWithoutRareSymbols) {
  std::mt19937 rng(13);
  const auto randomByte = [&] { return static_cast<uint8_t>(rng()); };
  Bytes distances;
  for (int k = 0; k < 4200; ++k) distances.push_back(randomByte());
  for (size_t distance = 1; distance < 4096; ++distance) {
    const size_t length = 3 + distance % 58;
    for (size_t k = 0; k < length; ++k) distances.push_back(distances[distances.size() - distance]);
    distances.push_back(randomByte());
  }
  Bytes everySymbol;
  for (int round = 0; round < 100; ++round) {
    Bytes values(256);
    for (int v = 0; v < 256; ++v) values[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    std::shuffle(values.begin(), values.end(), rng);
    everySymbol.insert(everySymbol.end(), values.begin(), values.end());
    for (size_t length = 3; length <= 60; ++length) {
      const size_t from = everySymbol.size() - 256 + rng() % (256 - length);
      for (size_t k = 0; k < length; ++k) everySymbol.push_back(everySymbol[from + k]);
      everySymbol.push_back(randomByte());
    }
  }
  for (const Bytes* text : {&distances, &everySymbol}) {
    const Bytes stream = Compress(*coder, *text);
    ASSERT_EQ(stream, ReferenceEncode(*text));
    Bytes back;
    ASSERT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), back));
    EXPECT_EQ(back, *text);
  }
}

TEST_F(LzariTest, OneMebibyteOfMixedData) {
  const Bytes text = MixedBytes(1 << 20, 5);
  const Bytes stream = Compress(*coder, text);
  EXPECT_LT(stream.size(), text.size());
  Bytes back;
  ASSERT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), back));
  EXPECT_EQ(back, text);
}

TEST_F(LzariTest, ShortStreamsLeaveTheOutputUntouched) {
  const Bytes before{7, 8, 9};
  for (size_t length = 0; length < 4; ++length) {
    Bytes out = before;
    const uint8_t data[3] = {0x10, 0, 0};
    EXPECT_FALSE(coder->DecompressBuffer(length == 0 ? nullptr : data, std::min<size_t>(length, 3), out));
    EXPECT_EQ(out, before);
  }
}

// The decoder reads at most two bytes past a whole stream (as 1 bits, as the published program does), so a
// stream with two bytes or more cut off always runs out of bits.
TEST_F(LzariTest, TruncatedStreamsFail) {
  const Bytes text = MixedBytes(30000, 6);
  const Bytes stream = Compress(*coder, text);
  const Bytes before{1};
  for (size_t keep : {size_t{4}, size_t{5}, stream.size() / 3, stream.size() - 2}) {
    SCOPED_TRACE(keep);
    Bytes out = before;
    EXPECT_FALSE(coder->DecompressBuffer(stream.data(), keep, out));
    EXPECT_EQ(out, before);
  }
  Bytes out;
  ASSERT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), out));
  EXPECT_EQ(out, text);
}

// Corrupt bits are decoded like any others: the result is what the published program gives, no longer than
// declared, and nothing is read or written out of bounds.
TEST_F(LzariTest, CorruptStreamsDecodeAsThePublishedProgramDoes) {
  const Bytes text = MixedBytes(8000, 9);
  const Bytes stream = Compress(*coder, text);
  std::mt19937 rng(10);
  for (int trial = 0; trial < 40; ++trial) {
    Bytes bad = stream;
    for (int flips = 1 + trial % 3; flips > 0; --flips) bad[4 + rng() % (bad.size() - 4)] ^= 1u << (rng() % 8);
    Bytes out;
    if (coder->DecompressBuffer(bad.data(), bad.size(), out)) {
      ASSERT_EQ(out.size(), text.size());
      Bytes reference = ReferenceDecode(bad);
      reference.resize(text.size());  // the published program may run a final match past the length
      EXPECT_EQ(out, reference);
    }
  }
  // Random bits under a short declared length: matches reach back before the first byte, into the spaces and the
  // zeros of a fresh ring.
  for (int trial = 0; trial < 300; ++trial) {
    Bytes bad = RandomBytes(40, 100 + static_cast<uint32_t>(trial));
    bad[0] = 200, bad[1] = 0, bad[2] = 0, bad[3] = 0;
    Bytes out;
    if (coder->DecompressBuffer(bad.data(), bad.size(), out)) {
      Bytes reference = ReferenceDecode(bad);
      reference.resize(out.size());
      EXPECT_EQ(out, reference) << trial;
    }
  }
}

TEST_F(LzariTest, DeclaredLengthAboveTheCapFails) {
  EXPECT_EQ(coder->MaxDecodedLength(), 4u * 1024 * 1024);
  const Bytes before{5, 5};
  Bytes out = before;
  const uint8_t huge[] = {0x01, 0x00, 0x40, 0x00, 0x00, 0x00};  // 4 MiB + 1
  EXPECT_FALSE(coder->DecompressBuffer(huge, sizeof huge, out));
  EXPECT_EQ(out, before);
  const uint8_t max32[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  EXPECT_FALSE(coder->DecompressBuffer(max32, sizeof max32, out));
  EXPECT_EQ(out, before);

  const Bytes stream = Compress(*coder, RandomBytes(1000, 11));
  coder->SetMaxDecodedLength(999);
  EXPECT_FALSE(coder->DecompressBuffer(stream.data(), stream.size(), out));
  EXPECT_EQ(out, before);
  coder->SetMaxDecodedLength(1000);
  EXPECT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), out));
  EXPECT_EQ(out.size(), 1000u);
}

// A final match that runs past the declared length stops at it: "aaaa" is coded as a literal and one match
// of three; declaring two bytes fewer cuts the match short.
TEST_F(LzariTest, FinalMatchStopsAtTheDeclaredLength) {
  Bytes stream = Compress(*coder, FromText("aaaa"));
  stream[0] = 2;
  Bytes out;
  ASSERT_TRUE(coder->DecompressBuffer(stream.data(), stream.size(), out));
  EXPECT_EQ(out, FromText("aa"));
}

// The command-line program's lines: a count every time another 1024 bytes have passed, then the totals.
TEST_F(LzariTest, ProgressLinesOnlyWhenAsked) {
  const Bytes text = RandomBytes(3000, 12, 16);
  const Bytes stream = Compress(*coder, text);
  auto captured = [&](auto&& call) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  };
  auto counts = [](const std::string& lines, char end) {
    std::vector<long> values;
    for (size_t at = 0; at + 13 <= lines.size() && lines[at + 12] == end; at += 13) {
      values.push_back(std::stol(lines.substr(at, 12)));
    }
    return values;
  };
  Bytes out;
  EXPECT_EQ(captured([&] { coder->CompressBuffer(text.data(), text.size(), out); }), "");
  EXPECT_EQ(captured([&] { coder->DecompressBuffer(stream.data(), stream.size(), out); }), "");

  coder->SetPrintProgress(true);
  const std::string encodeLines = captured([&] { coder->CompressBuffer(text.data(), text.size(), out); });
  const auto encodeCounts = counts(encodeLines, '\r');
  ASSERT_EQ(encodeCounts.size(), 3u);
  EXPECT_GT(encodeCounts[1], 1024);
  EXPECT_GT(encodeCounts[2], 2048);
  char totals[128];
  std::snprintf(totals, sizeof totals, "In : 3000u bytes\nOut: %zuu bytes\nOut/In: %.3f\n", stream.size(),
                static_cast<double>(stream.size()) / 3000.0);
  EXPECT_EQ(encodeLines.substr(3 * 13), totals);

  const std::string decodeLines = captured([&] { coder->DecompressBuffer(stream.data(), stream.size(), out); });
  EXPECT_EQ(counts(decodeLines, '\r').size(), 3u);
  EXPECT_EQ(decodeLines.substr(3 * 13), "        3000\n");
  EXPECT_EQ(captured([&] { coder->DecompressBuffer(stream.data(), 2, out); }), "\nRead Error\n");
}

}  // namespace
