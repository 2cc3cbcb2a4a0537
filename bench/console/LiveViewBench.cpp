// Live web records into a shown web view of 1,000, 10,000 and 30,000 machines (offscreen platform): each
// record finds its machine by MAC, or by IPv4 address when its MAC is zero, and takes the next slot of the
// machine's ring. Every machine's ring is full, as in steady operation, and every machine is expanded, so its
// rows are on show. Reports records per second straight into the view, through the event link's framing,
// decoding threads and routing without a socket, and over loopback from a peer through the whole event link
// (as fast as the peer sends, and at 20,000 a second with how busy the UI thread is). Goals: the rate at 10,000 and
// 30,000 machines within 1.3x of the rate at 1,000, at least 100,000 a second straight in at 10,000; over loopback at
// 10,000 machines at least 50,000 a second, the UI thread below half busy at 20,000 a second. The event loop turns, and
// so paints the view, whenever a display frame (16 ms) has passed, as it would between two receives of a busy link.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/link/LiveRecordLoad.h"
#include "common/MachineManager.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/live/LiveLogView.h"
#include "link/EventLink.h"
#include "link/RecordText.h"
#include "link/RequestComposer.h"
#include "tests/support/LinkTestUtil.h"
#include "tests/support/NumberedMachines.h"

namespace {

constexpr int kGroups = 10;
constexpr int kBatch = 64;       // records of one receive
constexpr int kBodies = 4096;    // distinct record bodies
constexpr qint64 kFrameMs = 16;  // a display frame

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_LiveViewBench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's own statics may already be gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Fixture {
  explicit Fixture(int machines) {
    App();
    AddNumberedMachines(store, machines, kGroups);
    view = std::make_unique<CLiveLogView>(LiveViewTraits::Web());
    view->RebuildTree(store);
    view->resize(1280, 800);
    view->show();
    QApplication::processEvents();

    // Records for every machine in turn; one in eight carries a zero MAC and is placed by its address. The
    // bodies are the same few thousand at every machine count, so that each record brings the same work and
    // reaches the view as fresh from the link as a received one would.
    const int records = std::max(kBodies, 4 * machines);
    for (int r = 0; r < kBodies; ++r) {
      FieldList fields;
      AddStringField("tp",
                     "pc" + std::to_string(r % 1000) + "/00:1A:2B:3C:4D:5E/00:0F:1F:2F:3F:4F/10.1.0." +
                         std::to_string(r % 250 + 1) + "/203.0.113.7/6/" + std::to_string(1025 + r % 30000) + "/80",
                     fields);
      AddStringField("webhost", "www.example" + std::to_string(r % 300) + ".com", fields);
      AddStringField("url", "/news/2024/article-" + std::to_string(r) + ".html?from=index", fields);
      AddStringField("wcon", "\xC4\xE3\xBA\xC3 " + std::to_string(r), fields);
      AddStringField("refer", "www.example.com/index.html", fields);
      bodies.push_back(std::move(fields));
    }
    for (int r = 0; r < records; ++r) {
      const int machine = static_cast<int>((static_cast<int64_t>(r) * 7919) % machines);
      PacketHeader header;
      header.m_dwType = kRecordWeb;
      header.m_dwService = 10;
      header.m_dwIp = NumberedMachineIp(machine);
      if (r % 8 != 0) NumberedMachineMac(machine, header.m_Mac);
      header.m_Time = 127855960462330000ull + r * 10'000'000ull;
      headers.push_back(header);
    }
    // Every ring full, then every machine opened.
    for (int pass = 0; pass < 3; ++pass) {
      for (size_t r = 0; r < headers.size(); ++r) view->HandleRecord(headers[r], Body(r));
    }
    view->Tree().FlushUpdates();
    view->Tree().expandAll();
    QApplication::processEvents();
    frame.start();
  }

  // Lets the event loop lay out and paint once a frame has passed.
  void PaintWhenDue() {
    if (frame.elapsed() < kFrameMs) return;
    QApplication::processEvents();
    frame.restart();
  }

  const FieldList& Body(size_t record) const { return bodies[record % bodies.size()]; }

  // The records as the link carries them, packed when a benchmark of the link first asks.
  const std::vector<std::string>& Packets() {
    if (packets.empty()) {
      CRequestComposer composer;
      for (size_t r = 0; r < headers.size(); ++r) {
        const PacketHeader& header = headers[r];
        std::string packet;
        composer.PackMessage(Body(r), packet, header.m_dwType, header.m_dwService, 0, 0, header.m_dwIp, header.m_Mac, 0,
                             header.m_Time);
        packets.push_back(std::move(packet));
      }
    }
    return packets;
  }

  CMachineManager store;
  std::unique_ptr<CLiveLogView> view;
  std::vector<PacketHeader> headers;
  std::vector<FieldList> bodies;
  std::vector<std::string> packets;
  QElapsedTimer frame;
};

// One view per machine count, kept until the program ends, like the windows.
Fixture& Shared(int machines) {
  static std::map<int, Fixture*> fixtures;
  Fixture*& fixture = fixtures[machines];
  if (!fixture) fixture = new Fixture(machines);
  return *fixture;
}

// Arg: machines in the view.
void BM_WebRecordsIntoShownView(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  size_t next = 0;
  int64_t records = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      f.view->HandleRecord(f.headers[next], f.Body(next));
      next = (next + 1) % f.headers.size();
    }
    f.PaintWhenDue();
    records += kBatch;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WebRecordsIntoShownView)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->ArgName("machines")
    ->Unit(benchmark::kMicrosecond);

// The view as the link's sink, counting what reaches it.
struct CountingView : ILiveRecordSink {
  explicit CountingView(CLiveLogView& shown) : view(shown) {}
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    view.OnLiveRecord(header, fields);
    ++count;
  }
  CLiveLogView& view;
  int64_t count = 0;
};

// Arg: machines in the view. Receives of kBatch whole packets on a transport without a socket, framed on the
// UI thread, decoded on the link's decoding threads and routed on the UI thread, as the running console
// takes them; a burst is taken when the view has every record of it.
void BM_WebRecordsThroughTheDecodingThreads(benchmark::State& state) {
  constexpr int kReceives = 32;
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  const std::vector<std::string>& packets = f.Packets();
  CountingView sink(*f.view);
  FakeNet net;
  CEventLink link;
  link.SetTransportFactory(net.Factory());
  link.SetSink(kRecordWeb, &sink);
  link.ConnectToServer();
  net.Last().Connect();
  std::string receive;
  size_t next = 0;
  int64_t expected = 0;
  for (auto _ : state) {
    for (int r = 0; r < kReceives; ++r) {
      receive.clear();
      for (int i = 0; i < kBatch; ++i) {
        receive += packets[next];
        next = (next + 1) % packets.size();
      }
      net.Last().Receive(receive);
    }
    expected += kReceives * kBatch;
    while (sink.count < expected) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      f.PaintWhenDue();
    }
  }
  state.SetItemsProcessed(expected);
  state.counters["decoding_threads"] = CEventDecoder::DefaultThreads();
  link.Close();
}
BENCHMARK(BM_WebRecordsThroughTheDecodingThreads)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("machines")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Args: machines in the view; records per second the peer sends at, 0 for as fast as it can.
void BM_WebRecordsOverLoopbackIntoShownView(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  CountingView sink(*f.view);
  CEventLink link;
  link.SetSink(kRecordWeb, &sink);
  const int64_t perSecond = state.range(1);
  // A second's worth at a set rate; a burst of the same size flat out.
  const int64_t perIteration = perSecond > 0 ? perSecond : 100000;
  RunLiveRecordLoad(state, link, f.Packets(), perIteration, perSecond, [&] { return sink.count; });
}
BENCHMARK(BM_WebRecordsOverLoopbackIntoShownView)
    ->Args({10000, 0})
    ->Args({10000, 20000})
    ->ArgNames({"machines", "per_second"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
