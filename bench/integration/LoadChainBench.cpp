// A login that loads a generated store of 10,000 machines from the server stand-in over loopback, through the
// command link, its worker, the reply queue and the dispatcher. Reports the time from the connect to the end of
// the load chain (request 4368 at the server) and machines per second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <memory>

#include "tests/support/ConsoleLinks.h"
#include "tests/support/SimTestClient.h"

namespace {

constexpr int kMachines = 10000;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_LoadChainBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_LoginLoadsGeneratedStore(benchmark::State& state) {
  App();
  const auto server = StartServer(kMachines);
  if (!server) {
    state.SkipWithError("the server stand-in did not start");
    return;
  }
  for (auto _ : state) {
    ConsoleLinks console(server->Server().CommandPort(), server->Server().EventPort());
    // Stamped on the server's thread when the last request of the chain arrives.
    QElapsedTimer clock;
    std::atomic<qint64> endNs{-1};
    const auto connection = QObject::connect(
        &server->Server(), &CSimServer::RequestLogged, &server->Server(),
        [&](quint64, quint32 type) {
          if (type == MSG_LIBRARIES_LOADED) endNs.store(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    clock.start();
    console.Login("admin", "");
    const bool ended = RunUntil([&] { return endNs.load() >= 0; }, 60000);
    QObject::disconnect(connection);
    if (!ended || console.store.GetMachineCount() != kMachines) {
      state.SkipWithError("the load chain did not end with every machine");
      return;
    }
    state.SetIterationTime(static_cast<double>(endNs.load()) / 1e9);
  }
  state.SetItemsProcessed(static_cast<int64_t>(kMachines) * state.iterations());
  state.counters["machines"] = kMachines;
}
BENCHMARK(BM_LoginLoadsGeneratedStore)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
