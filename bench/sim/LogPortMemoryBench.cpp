// The memory of the server stand-in (its own process, as it is run) under 1,000 log-port connections from 63
// loopback addresses, each holding a request that never finishes: a header that announces the benchmark's
// argument as its body length, then all of that body but its last byte. Reports the stand-in's resident size
// at the start, under the load and once every connection has closed (the goals: within +20 MB under the load
// and +5 MB after the close).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "link/FieldList.h"
#include "link/PacketHeader.h"
#include "link/RequestComposer.h"
#include "sim/LogTransferProtocol.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kConnections = 1000;
constexpr int kAddresses = 63;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_LogPortMemoryBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

double ResidentMiB(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The resident size once it has not moved for 2 s (or after 30 s): the stand-in gives freed memory back a
// second after the closes.
double SettledMiB(qint64 pid) {
  double last = ResidentMiB(pid);
  for (int i = 0, still = 0; i < 60 && still < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double now = ResidentMiB(pid);
    still = now - last < 0.1 && last - now < 0.1 ? still + 1 : 0;
    last = now;
  }
  return last;
}

// A request header that announces length body bytes, and all of them but the last.
std::string UnfinishedRequest(uint32_t length) {
  FieldList fields;
  AddStringField("user", "admin", fields);
  CRequestComposer composer;
  std::string packet;
  composer.PackMessage(fields, packet, log_transfer::kRequest);
  packet.resize(kPacketHeaderSize + length - 1, '\0');
  WriteBodyLength(reinterpret_cast<uint8_t*>(packet.data()), length);
  return packet;
}

int Connect(quint16 port, int index) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + index % kAddresses);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void BM_UnfinishedLogRequests(benchmark::State& state) {
  App();
  TempFolder logs;
  QProcess server;
  server.start(QStringLiteral(LW_SIM_SERVER), {"--command-port", "0", "--event-port", "0", "--log-port", "0",
                                               "--live-rate", "0", "--log-path", QString::fromStdString(logs.Path())});
  QString said;
  const QRegularExpression logPort(QStringLiteral("logs of .* on [0-9.]+:([0-9]+)"));
  QRegularExpressionMatch match;
  while (!(match = logPort.match(said)).hasMatch() && server.waitForReadyRead(10'000))
    said += QString::fromLocal8Bit(server.readAllStandardOutput());
  if (!match.hasMatch()) {
    state.SkipWithError("the server stand-in did not start");
    return;
  }
  const auto port = static_cast<quint16>(match.captured(1).toUInt());
  const qint64 pid = server.processId();
  const std::string request = UnfinishedRequest(static_cast<uint32_t>(state.range(0)));

  for (auto _ : state) {
    const double start = SettledMiB(pid);
    std::vector<int> clients;
    for (int i = 0; i < kConnections; ++i) {
      const int fd = Connect(port, i);
      if (fd < 0) continue;
      // What the stand-in does not take is not waited for.
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      clients.push_back(fd);
    }
    const double load = SettledMiB(pid);
    for (int fd : clients) ::close(fd);
    const double closed = SettledMiB(pid);
    state.counters["startMiB"] = start;
    state.counters["underLoadMiB"] = load;
    state.counters["afterCloseMiB"] = closed;
    state.counters["perConnectionKiB"] = (load - start) * 1024 / kConnections;
  }
  server.terminate();
  server.waitForFinished(5000);
}
BENCHMARK(BM_UnfinishedLogRequests)->Arg(65'536)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
