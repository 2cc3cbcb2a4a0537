// Live records over loopback into a counting sink: a peer thread sends records of every kind, about 200
// bytes of fields each as the server sends them, on the event link, which frames them on the UI thread,
// decodes them on its own thread and routes each on the UI thread. Reports records per second as fast as the
// peer can send, and how busy the UI thread is at set rates (goal: at least 50,000 records per second, the
// UI thread below half busy at 20,000). The same load into a shown view belongs with the view benchmarks:
// they pass RunLiveRecordLoad the link with the view as its sink (LiveRecordLoad.h).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "bench/link/LiveRecordLoad.h"
#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"

namespace {

constexpr int kDistinctRecords = 4096;

std::vector<std::string> Records() {
  CRequestComposer composer;
  std::vector<std::string> packets;
  for (int i = 0; i < kDistinctRecords; ++i) {
    const uint32_t kind = CEventLink::kRoutedKinds[i % CEventLink::kRoutedKinds.size()];
    const int machine = (i * 7919) % 1000;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(machine >> 8), static_cast<uint8_t>(machine)};
    FieldList list;
    AddStringField("tp",
                   "pc" + std::to_string(machine) + "/00:1A:2B:3C:4D:5E/00:0F:1F:2F:3F:4F/10.1.0." +
                       std::to_string(machine % 250 + 1) + "/203.0.113.7/6/" + std::to_string(1025 + i % 30000) + "/80",
                   list);
    switch (kind) {
      case MSG_LOG_WEB:
        AddStringField("webhost", "www.example" + std::to_string(i % 300) + ".com", list);
        AddStringField("url", "/news/2024/article-" + std::to_string(i) + ".html?from=index", list);
        AddStringField("refer", "www.example.com/index.html", list);
        break;
      case MSG_LOG_MAIL:
        AddStringField("from", "user" + std::to_string(i % 50) + "@example.com", list);
        AddStringField("to", "team" + std::to_string(i % 7) + "@example.org", list);
        AddStringField("subject", "Weekly report " + std::to_string(i), list);
        break;
      default:
        AddStringField("wcon", "\xC4\xE3\xBA\xC3, see you at the meeting at 3 pm " + std::to_string(i), list);
        break;
    }
    std::string packet;
    composer.PackMessage(list, packet, kind, 10, 0, 0, 0x0201A8C0, mac, 0, 127855960462330000ull + i * 10'000'000ull);
    packets.push_back(std::move(packet));
  }
  return packets;
}

struct CountingSink : ILiveRecordSink {
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    benchmark::DoNotOptimize(FindField("tp", fields));
    ++count;
  }
  int64_t count = 0;
};

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_EventLinkBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Arg: records per second the peer sends at, 0 for as fast as it can.
void BM_LiveRecordsIntoSinks(benchmark::State& state) {
  App();
  CEventLink link;
  CountingSink sink;
  for (uint32_t kind : CEventLink::kRoutedKinds) link.SetSink(kind, &sink);
  const int64_t perSecond = state.range(0);
  // A second's worth at a set rate; a burst of the same size flat out.
  const int64_t perIteration = perSecond > 0 ? perSecond : 50000;
  RunLiveRecordLoad(state, link, Records(), perIteration, perSecond, [&] { return sink.count; });
}
BENCHMARK(BM_LiveRecordsIntoSinks)
    ->Arg(0)
    ->Arg(20000)
    ->Arg(50000)
    ->ArgName("per_second")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
