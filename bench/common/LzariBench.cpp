// LZARI compression and decompression of message bodies and a 1 MiB buffer, beside zlib level 6, and of one
// stored record's body of about 200 bytes (each decoded from a fresh model, as the record reader does).
// What bounds them: decoding is one chain of dependent steps per symbol (the division that places the coded value, the
// search of the counts, the multiplications that narrow the interval, the bit scans that settle it), about 96% of a
// record's time at its 162 symbols; the bit scans are one cycle each only where the processor counts leading zeros
// itself, which the decoder's second build uses. Compression is about 55% the walks down the match trees (some ten
// nodes each) and 20% the deletions. Most strings inside a match need no walk: the neighbours of the string before,
// one byte on, are theirs where no node stands between them, which a link or two up the tree shows (64% of the strings
// whose match is not coded, in 17% of the time); the rest, and the last string before each symbol, walk from the root,
// as the trees' shape decides between equally long matches and no other match finder gives the same stream. A search
// by comparisons from those neighbours where others stand between placed few more strings and ran slower. The walk is
// bound by its chain from node to node (the read of the node's string, the comparison with borrow, the selection of
// the child, about nine cycles): one cycle more on it costs about 5%, while a walk in assembly with a fifth fewer
// instructions and the same chain ran no faster. Two walks side by side, into different trees, ran 10% slower: their
// instructions are more than the processor issues in one chain's time, and their values more than the registers. A
// ring stored back to front, with the walk in assembly, takes the byte swap off the chain and ran 1-2% faster, too
// little for the code it takes. The walk's end is one mispredicted branch an insertion, and so are most of the
// deletions' turns, but deletions without branches ran slower (4%): while their branches are foretold right, the next
// insertion starts before they finish.
#include "common/codec/Lzari.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Policy-like XML with varying addresses and names, about what message bodies carry.
const std::vector<uint8_t>& Body(size_t size) {
  static std::vector<uint8_t> text;
  if (text.size() < size) {
    std::mt19937 rng(42);
    std::string xml;
    for (int i = 0; xml.size() < (1u << 20); ++i) {
      xml += "<Machine IP=\"192.168." + std::to_string(rng() % 256) + "." + std::to_string(rng() % 256) +
             "\" MAC=\"00-1A-" + std::to_string(rng() % 90 + 10) + "-3C-4D-" + std::to_string(rng() % 90 + 10) +
             "\" Name=\"PC-" + std::to_string(i) + "\" Group=\"" + std::to_string(rng() % 99) + "\" Rule=\"" +
             std::to_string(rng() % 5) + "\" Flags=\"" + std::to_string(rng()) + "\"/>\r\n";
    }
    text.assign(xml.begin(), xml.end());
  }
  static std::vector<uint8_t> cut;
  cut.assign(text.begin(), text.begin() + static_cast<long>(size));
  return cut;
}

// A web record's fields as the stored logs hold them: key ':' value NUL.
std::vector<uint8_t> RecordBody() {
  std::string body;
  for (const char* field : {"tp:pc1/00:11:22:33:44:55/66:77:88:99:AA:BB/10.1.0.1/93.184.216.34/6/1025/80",
                            "webhost:www.example3.com", "url:/news/index3.html", "refer:http://www.example3.com/",
                            "wcon:\xd0\xc2\xce\xc5\xd6\xd0\xd0\xc4 3", "remark:", "title:\xd0\xc2\xce\xc5"}) {
    body += field;
    body += '\0';
  }
  return std::vector<uint8_t>(body.begin(), body.end());
}

void SetCounters(benchmark::State& state, size_t plain, size_t packed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(plain);
}

// Argument 0: the record body.
std::vector<uint8_t> BodyOf(benchmark::State& state) {
  return state.range(0) == 0 ? RecordBody() : Body(static_cast<size_t>(state.range(0)));
}

void BM_LzariCompress(benchmark::State& state) {
  const std::vector<uint8_t> body = BodyOf(state);
  CLzari coder;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    coder.CompressBuffer(body.data(), body.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  SetCounters(state, body.size(), out.size());
}

void BM_LzariDecompress(benchmark::State& state) {
  const std::vector<uint8_t> body = BodyOf(state);
  CLzari coder;
  std::vector<uint8_t> stream;
  coder.CompressBuffer(body.data(), body.size(), stream);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!coder.DecompressBuffer(stream.data(), stream.size(), out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  SetCounters(state, body.size(), stream.size());
}

void BM_ZlibCompress(benchmark::State& state) {
  const std::vector<uint8_t> body = Body(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out(compressBound(body.size()));
  uLongf packed = 0;
  for (auto _ : state) {
    packed = out.size();
    compress2(out.data(), &packed, body.data(), body.size(), 6);
    benchmark::DoNotOptimize(out.data());
  }
  SetCounters(state, body.size(), packed);
}

void BM_ZlibDecompress(benchmark::State& state) {
  const std::vector<uint8_t> body = Body(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> stream(compressBound(body.size()));
  uLongf packed = stream.size();
  compress2(stream.data(), &packed, body.data(), body.size(), 6);
  std::vector<uint8_t> out(body.size());
  for (auto _ : state) {
    uLongf length = out.size();
    if (uncompress(out.data(), &length, stream.data(), packed) != Z_OK) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  SetCounters(state, body.size(), packed);
}

}  // namespace

BENCHMARK(BM_LzariCompress)->Arg(0)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibCompress)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzariDecompress)->Arg(0)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibDecompress)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
