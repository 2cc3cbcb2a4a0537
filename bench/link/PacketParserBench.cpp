// Receiving side of a link: Feed, Pop and ParseBody over a stream of 100,000 typical replies and live
// records, delivered in socket-sized pieces into a link-sized receive buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "link/MessageTypes.h"
#include "link/PacketParser.h"
#include "link/RequestComposer.h"

namespace {

constexpr int kPackets = 100000;
// Upper limit of one piece; a piece is shorter at the stream's end or when the buffer has less
// room left.
constexpr size_t kReceiveSize = 65535;

std::string Machine(int i) {
  return "192.168.1." + std::to_string(i % 250 + 2) + "/00:1A:2B:3C:4D:" + std::to_string(10 + i % 90) + "/PC-" +
         std::to_string(i) + "/1/0/" + std::to_string(i % 99) + "/1024000/36000";
}

// Live records of each kind, the online-list poll, and the group list.
const std::string& Stream() {
  // Built at the first call and shared by both benchmarks, which call Stream() before their timed
  // loops, so packing is not measured.
  static const std::string stream = [] {
    CRequestComposer composer;
    std::string all, packet;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (int i = 0; i < kPackets; ++i) {
      FieldList list;
      uint32_t type = 0;
      // Five packets in turn: two web, one chat, one list of 12 machines, one of 9 groups (-1 to
      // 7). 100,000 packets thus hold 40,000 web records and 20,000 of each other kind.
      switch (i % 5) {
        case 0:
        case 1:
          type = MSG_LOG_WEB;
          AddStringField("tp", "1|3|" + std::to_string(i), list);
          AddStringField("webhost", "www.example" + std::to_string(i % 300) + ".com", list);
          AddStringField("url", "/news/2024/article-" + std::to_string(i) + ".html?from=index&ref=top", list);
          AddStringField("refer", "http://www.example.com/index.html", list);
          break;
        case 2:
          type = MSG_LOG_CHAT;
          AddStringField("tp", "6|1", list);
          AddStringField("qqnum", std::to_string(100000 + i), list);
          AddStringField("wcon", "\xC4\xE3\xBA\xC3, see you at the meeting at 3 pm " + std::to_string(i), list);
          break;
        case 3:
          type = MSG_ONLINE_LIST;
          for (int m = 0; m < 12; ++m) AddStringField("onlist", Machine(i + m), list);
          break;
        default:
          type = MSG_GROUP_LIST;
          for (int g = -1; g < 8; ++g)
            AddStringField("glist", std::to_string(g) + "/1/4095/123456789/3600000/12/0", list);
          break;
      }
      composer.PackMessage(list, packet, type, 20, 0x6E696D64, 0x61, 0x0201A8C0, mac, 1, 0x01C63C5191C60890);
      all += packet;
    }
    return all;
  }();
  return stream;
}

void BM_FeedPopParse(benchmark::State& state) {
  const std::string& stream = Stream();
  std::vector<uint8_t> buffer(kPacketHeaderSize + kMaxWireBodyLength);
  FieldList fields;
  size_t popped = 0;
  for (auto _ : state) {
    // A new parser and fill = 0 start each pass afresh, with nothing carried over from the pass
    // before.
    CPacketParser parser;
    size_t fill = 0;
    for (size_t at = 0; at < stream.size();) {
      // The third limit keeps the copy inside the buffer: the piece goes behind the fill bytes
      // still held there, such as the start of a packet cut by the previous piece.
      const size_t chunk = std::min({kReceiveSize, stream.size() - at, buffer.size() - fill});
      std::memcpy(buffer.data() + fill, stream.data() + at, chunk);
      at += chunk;
      parser.Feed(buffer.data(), fill + chunk, fill);
      // Takes out the complete packets before the next piece is copied into the same buffer.
      while (parser.Pop(fields)) {
        benchmark::DoNotOptimize(fields.data());
        ++popped;
      }
    }
  }
  // popped runs over all passes, so 3 passes must give 300,000.
  if (popped != static_cast<size_t>(kPackets) * state.iterations()) state.SkipWithError("packets were lost");
  state.SetItemsProcessed(static_cast<int64_t>(popped));
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
  state.counters["packet_bytes"] = static_cast<double>(stream.size()) / kPackets;
}
BENCHMARK(BM_FeedPopParse)->Unit(benchmark::kMillisecond);

// The body splitter alone, over decoded bodies of the same stream.
void BM_ParseBody(benchmark::State& state) {
  const std::string& stream = Stream();
  // A copy of the first 1 MiB at most, which leaves the shared stream untouched; the cut may fall
  // inside a packet.
  std::vector<uint8_t> buffer(stream.begin(), stream.begin() + std::min<size_t>(stream.size(), 1 << 20));
  CPacketParser parser;
  size_t fill = 0;
  parser.Feed(buffer.data(), buffer.size(), fill);
  std::vector<std::string> bodies;
  FieldList fields;
  // Popped fields are serialized back into bodies before timing starts, so the loop below measures
  // splitting alone.
  while (const PacketHeader* header = parser.Pop(fields)) {
    std::string body;
    SerializeFields(fields, body);
    bodies.push_back(std::move(body));
    benchmark::DoNotOptimize(header);
  }
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& body : bodies) {
      CPacketParser::ParseBody(body.data(), body.size(), fields);
      bytes += body.size();
    }
  }
  // Bodies are counted for one pass and multiplied by the passes; bytes already sums over them.
  state.SetItemsProcessed(static_cast<int64_t>(bodies.size()) * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseBody);

}  // namespace
