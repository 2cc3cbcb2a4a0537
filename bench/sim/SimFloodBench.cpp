// A login to the server stand-in while another logged-in client floods it with 100,000 online-list polls (and
// reads its replies). Reports the time from the login request to its answer (the goal: under 100 ms) and how
// many polls the stand-in answered meanwhile.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/support/SimTestClient.h"

namespace {

constexpr int kFloodPolls = 100'000;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_SimFloodBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_LoginDuringPollFlood(benchmark::State& state) {
  App();
  const auto server = StartServer();
  TestClient flooder;
  if (!server || !flooder.Connect(server->Server().CommandPort()) || !flooder.Login("admin", "")) {
    state.SkipWithError("the server stand-in did not start");
    return;
  }
  std::atomic<int64_t> answered{0};
  const auto counting = QObject::connect(
      &server->Server(), &CSimServer::RequestLogged, &server->Server(),
      [&](quint64, quint32 type) { answered += type == MSG_GET_ONLINE_LIST; }, Qt::DirectConnection);
  // Raw sends and reads on the flooder's socket, which stays idle on this thread meanwhile.
  const int fd = static_cast<int>(flooder.Descriptor());
  std::string poll;
  flooder.composer.ComposeCommand(MSG_GET_ONLINE_LIST, 0, poll);
  std::string flood;
  for (int i = 0; i < kFloodPolls; ++i) flood += poll;
  std::thread writer([&] { SendOnDescriptor(fd, flood); });
  std::thread reader([&] {
    char sink[64 * 1024];
    for (;;) {
      const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (got < 0) {
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, 100);
      }
    }
  });
  while (answered < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const int64_t before = answered;
  for (auto _ : state) {
    TestClient client;
    if (!client.Connect(server->Server().CommandPort())) {
      state.SkipWithError("no connection");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!client.Login("auditor", "auditpass")) {
      state.SkipWithError("the login was not answered");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["pollsAnsweredMeanwhile"] = static_cast<double>(answered - before);
  state.counters["pollsLeft"] = static_cast<double>(kFloodPolls - answered);
  QObject::disconnect(counting);
  ::shutdown(fd, SHUT_RDWR);
  writer.join();
  reader.join();
}
BENCHMARK(BM_LoginDuringPollFlood)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
