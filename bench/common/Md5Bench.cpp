// Our MD5 beside OpenSSL's, both giving the hexadecimal digest; the goal is at least 0.7 times OpenSSL's speed.
#include "common/codec/Md5.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Data(size_t size) {
  std::vector<uint8_t> data(size);
  // The bytes run 7, 138, 13 and so on, repeating after 256, so both benchmarks hash the same
  // input in each run.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  return data;
}

std::string OpenSslHex(const uint8_t* data, size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5(data, size, digest);
  std::string hex(32, '0');
  for (int i = 0; i < 16; ++i) {
    // The high half goes first, so 0x5A becomes "5a"; the digits are lower case because the text
    // is compared with Md5Buffer's.
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return hex;
}

void BM_Md5Ours(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Md5Buffer(data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Md5OpenSsl(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  // Checked once before the timed loop, so a mismatch reports an error instead of a speed and
  // costs no measured time.
  if (OpenSslHex(data.data(), data.size()) != Md5Buffer(data.data(), data.size())) {
    state.SkipWithError("digests differ");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(OpenSslHex(data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// With MD5's padding, 16 bytes fill one 64-byte block and 64 bytes need two; the large sizes show
// the bulk speed.
BENCHMARK(BM_Md5Ours)->Arg(16)->Arg(64)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_Md5OpenSsl)->Arg(16)->Arg(64)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
