// Live web records into a shown web view of 1,000 machines (offscreen platform): each record finds its
// machine by MAC, or by IPv4 address when its MAC is zero, and takes the next slot of the machine's ring.
// Reports records per second, straight into the view and through the event link's parser and routing.
// The event loop turns, and so paints the view, whenever a display frame (16 ms) has passed, as it would
// between two receives of a busy link; every machine's ring is full, as in steady operation.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <QElapsedTimer>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/live/LiveLogView.h"
#include "console/live/RecordText.h"
#include "link/EventLink.h"
#include "link/RequestComposer.h"

namespace {

constexpr int kMachines = 1000;
constexpr int kGroups = 10;
constexpr int kRecords = 4096;
constexpr int kBatch = 64;       // records of one receive
constexpr qint64 kFrameMs = 16;  // a display frame

uint32_t MachineIp(int i) { return (10u) | (1u << 8) | ((i / 250u) << 16) | ((i % 250u + 1) << 24); }

void MachineMac(int i, uint8_t mac[6]) {
  const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
  std::memcpy(mac, bytes, 6);
}

struct Fixture {
  Fixture() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);

    store.CreateDefaultGroups();
    for (int g = 0; g < kGroups; ++g) store.GetGroupRule(g)->m_nUsed = 1;
    for (int i = 0; i < kMachines; ++i) {
      auto record = std::make_unique<CMachineItem>(&store);
      record->m_dwIp = MachineIp(i);
      uint8_t mac[6];
      MachineMac(i, mac);
      record->SetMac(mac);
      record->SetMachineName("pc" + std::to_string(i));
      record->m_nGroup = i % kGroups;
      record->m_pGroupRule = store.GetGroupRule(i % kGroups);
      store.AddMachine(std::move(record));
    }
    view = std::make_unique<CLiveLogView>(LiveViewSpec::Web());
    view->RebuildTree(store);
    view->Tree().expandAll();
    view->resize(1280, 800);
    view->show();
    QApplication::processEvents();

    // One record in eight carries a zero MAC and is placed by its address.
    CRequestComposer composer;
    for (int r = 0; r < kRecords; ++r) {
      const int machine = (r * 7919) % kMachines;
      PacketHeader header;
      header.m_dwType = kRecordWeb;
      header.m_dwService = 10;
      header.m_dwIp = MachineIp(machine);
      if (r % 8 != 0) MachineMac(machine, header.m_Mac);
      header.m_Time = 127855960462330000ull + r * 10'000'000ull;
      FieldList fields;
      AddStringField("tp",
                     "pc" + std::to_string(machine) + "/00:1A:2B:3C:4D:5E/00:0F:1F:2F:3F:4F/10.1.0." +
                         std::to_string(machine % 250 + 1) + "/203.0.113.7/6/" + std::to_string(1025 + r % 30000) +
                         "/80",
                     fields);
      AddStringField("webhost", "www.example" + std::to_string(r % 300) + ".com", fields);
      AddStringField("url", "/news/2024/article-" + std::to_string(r) + ".html?from=index", fields);
      AddStringField("wcon", "\xC4\xE3\xBA\xC3 " + std::to_string(r), fields);
      AddStringField("refer", "www.example.com/index.html", fields);
      std::string packet;
      composer.PackMessage(fields, packet, header.m_dwType, header.m_dwService, 0, 0, header.m_dwIp, header.m_Mac, 0,
                           header.m_Time);
      headers.push_back(header);
      bodies.push_back(std::move(fields));
      packets.push_back(std::move(packet));
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int r = 0; r < kRecords; ++r) view->HandleRecord(headers[r], bodies[r]);
    }
    QApplication::processEvents();
    frame.start();
  }

  // Lets the event loop lay out and paint once a frame has passed.
  void PaintWhenDue() {
    if (frame.elapsed() < kFrameMs) return;
    QApplication::processEvents();
    frame.restart();
  }

  std::unique_ptr<QApplication> app;
  CMachineManager store;
  std::unique_ptr<CLiveLogView> view;
  std::vector<PacketHeader> headers;
  std::vector<FieldList> bodies;
  std::vector<std::string> packets;
  QElapsedTimer frame;
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture;  // lives until the program ends, like the windows
  return *fixture;
}

void BM_WebRecordsIntoShownView(benchmark::State& state) {
  Fixture& f = Shared();
  size_t next = 0;
  int64_t records = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      f.view->HandleRecord(f.headers[next], f.bodies[next]);
      next = (next + 1) % f.headers.size();
    }
    f.PaintWhenDue();
    records += kBatch;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WebRecordsIntoShownView)->Unit(benchmark::kMicrosecond);

void BM_WebRecordsFromTheEventLink(benchmark::State& state) {
  Fixture& f = Shared();
  CEventLink link;
  link.SetSink(kRecordWeb, f.view.get());
  std::vector<uint8_t> buffer;
  size_t next = 0;
  int64_t records = 0;
  for (auto _ : state) {
    // One receive of kBatch whole packets, framed, decoded and routed.
    buffer.clear();
    for (int i = 0; i < kBatch; ++i) {
      buffer.insert(buffer.end(), f.packets[next].begin(), f.packets[next].end());
      next = (next + 1) % f.packets.size();
    }
    size_t remaining = 0;
    link.Parser().Feed(buffer.data(), buffer.size(), remaining);
    link.DispatchEvents();
    f.PaintWhenDue();
    records += kBatch;
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_WebRecordsFromTheEventLink)->Unit(benchmark::kMicrosecond);

}  // namespace
