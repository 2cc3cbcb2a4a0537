// Live records over loopback: a peer thread pushes a burst of records of every kind on the event link, which
// frames, decodes and routes each to the sink of its kind. Reports records per second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/EventLink.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"

namespace {

constexpr int kRecords = 20000;

// Typical records of each routed kind, as the server sends them.
std::string Burst() {
  CRequestComposer composer;
  const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::string all, packet;
  for (int i = 0; i < kRecords; ++i) {
    const uint32_t kind = CEventLink::kRoutedKinds[i % CEventLink::kRoutedKinds.size()];
    FieldList list;
    AddStringField("tp", "1|3|" + std::to_string(i), list);
    switch (kind) {
      case MSG_LOG_WEB:
        AddStringField("webhost", "www.example" + std::to_string(i % 300) + ".com", list);
        AddStringField("url", "/news/2024/article-" + std::to_string(i) + ".html?from=index&ref=top", list);
        break;
      case MSG_LOG_MAIL:
        AddStringField("from", "user" + std::to_string(i % 50) + "@example.com", list);
        AddStringField("subject", "Weekly report " + std::to_string(i), list);
        break;
      default:
        AddStringField("wcon", "\xC4\xE3\xBA\xC3, see you at the meeting at 3 pm " + std::to_string(i), list);
        break;
    }
    composer.PackMessage(list, packet, kind, 20, 0x6E696D64, 0x61, 0x0201A8C0, mac, 1, 0x01C63C5191C60890);
    all += packet;
  }
  return all;
}

struct CountingSink : ILiveRecordSink {
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override {
    benchmark::DoNotOptimize(FindField("tp", fields));
    ++count;
  }
  int count = 0;
};

// A plain blocking server on its own thread: accepts the link, reads its registration, then sends one
// burst each time it is asked.
class PushingPeer {
 public:
  explicit PushingPeer(std::string burst) : m_burst(std::move(burst)) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 1);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~PushingPeer() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_done = true;
    }
    m_wake.notify_one();
    m_thread.join();
    close(m_listener);
  }
  uint16_t Port() const { return m_port; }
  void Push() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      ++m_requested;
    }
    m_wake.notify_one();
  }

 private:
  void Run() {
    const int link = accept(m_listener, nullptr, nullptr);
    char registration[kPacketHeaderSize];
    for (size_t got = 0; got < sizeof registration;) {
      const ssize_t n = read(link, registration + got, sizeof registration - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    int sent = 0;
    for (;;) {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_wake.wait(hold, [&] { return m_done || m_requested > sent; });
      if (m_done) break;
      ++sent;
      hold.unlock();
      for (size_t at = 0; at < m_burst.size();) {
        const ssize_t n = write(link, m_burst.data() + at, m_burst.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
    }
    close(link);
  }

  std::string m_burst;
  int m_listener = -1;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  int m_requested = 0;
  bool m_done = false;
  std::thread m_thread;
};

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_EventLinkBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_LiveRecordsRouted(benchmark::State& state) {
  App();
  PushingPeer peer(Burst());
  CEventLink link;
  CountingSink sink;
  for (uint32_t kind : CEventLink::kRoutedKinds) link.SetSink(kind, &sink);
  link.SetAddress("127.0.0.1");
  link.SetPort(peer.Port());
  link.SetUserId(1);
  link.ConnectToServer();

  int expected = 0;
  for (auto _ : state) {
    expected += kRecords;
    peer.Push();
    while (sink.count < expected) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.SetItemsProcessed(static_cast<int64_t>(sink.count));
}
BENCHMARK(BM_LiveRecordsRouted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
