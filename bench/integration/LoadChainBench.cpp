// Logins against the server stand-in over loopback. The first loads a generated store of 10,000 or 100,000 machines
// through the command link, its worker, the reply queue and the dispatcher, and reports the time from the
// connect to the end of the load chain (request 4368 at the server) and machines per second. The second logs
// the whole console in (main frame, machine tree, statistics and the six real-time views, offscreen) against
// the stand-in program serving --machines N, and reports the time from the start of the machine document
// until the frame shows every machine in every window, and the console's peak memory above what it held
// before the login, per machine (goal at 100,000 machines: under 3 s and under 3.5 KB a machine).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/AnsiCodec.h"
#include "console/controls/ColumnTreeCtrl.h"
#include "console/live/LiveLogView.h"
#include "console/live/LiveWindows.h"
#include "console/live/NbtInfoView.h"
#include "console/machines/MachineDoc.h"
#include "console/machines/MachineTreeView.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/LoginCheck.h"
#include "console/shell/MainFrame.h"
#include "platform/MemoryRegistry.h"
#include "platform/RegistryBackend.h"
#include "tests/support/ConsoleLinks.h"
#include "tests/support/SimTestClient.h"
#include "tests/support/TempFolder.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_LoadChainBench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's own statics may already be gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Arg: machines the stand-in serves.
void BM_LoginLoadsGeneratedStore(benchmark::State& state) {
  App();
  const int kMachines = static_cast<int>(state.range(0));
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
BENCHMARK(BM_LoginLoadsGeneratedStore)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("machines")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
int64_t StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Lets the kernel's peak resident size start again from the present one.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The stand-in program on free loopback ports, serving a generated store.
class ServerProgram {
 public:
  explicit ServerProgram(int machines) {
    m_process.setProgram(QStringLiteral(LW_SERVER_PROGRAM));
    m_process.setArguments(
        {"--machines", QString::number(machines), "--command-port", "0", "--event-port", "0", "--live-rate", "0"});
    m_process.start();
    // "lanwarden-server: commands on 127.0.0.1:P, live records on 127.0.0.1:Q"
    static const QRegularExpression ports(":(\\d+), live records on [^:]+:(\\d+)");
    QString output;
    while (m_process.waitForReadyRead(60000)) {
      output += QString::fromUtf8(m_process.readAllStandardOutput());
      const QRegularExpressionMatch match = ports.match(output);
      if (match.hasMatch()) {
        m_commandPort = match.captured(1).toStdString();
        m_eventPort = match.captured(2).toStdString();
        return;
      }
    }
  }
  ~ServerProgram() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool Started() const { return !m_commandPort.empty(); }
  const std::string& CommandPort() const { return m_commandPort; }
  const std::string& EventPort() const { return m_eventPort; }

 private:
  QProcess m_process;
  std::string m_commandPort;
  std::string m_eventPort;
};

// Every window shows every machine: the machine tree counts them, and the last one the store holds is in the
// statistics window and in each real-time view.
bool EveryWindowShowsEveryMachine(CMainFrame& frame, int machines) {
  CMachineTreeView* tree = frame.MachineTreeView();
  CLiveWindows* live = frame.LiveWindows();
  if (!frame.isMaximized() || !tree || !live || tree->CountMachineItems() != machines) return false;
  const CMachineManager* store = tree->GetMachineManager();
  CPolicyStore::MachinePosition position;
  store->GetFirstMachinePosition(position);
  const CMachineItem* last = nullptr;
  while (const CMachineItem* record = store->GetNextMachine(position)) last = record;
  if (!last || !live->Statistics().Tree().FindMachineByIp(last->m_dwIp)) return false;
  for (CLiveLogView* view : live->LiveViews()) {
    if (!view->Tree().FindMachineByIp(last->m_dwIp)) return false;
  }
  return true;
}

// Arg: machines the stand-in serves.
void BM_LoginThroughTheWholeConsole(benchmark::State& state) {
  App();
  const int machines = static_cast<int>(state.range(0));
  ServerProgram server(machines);
  if (!server.Started()) {
    state.SkipWithError("the server stand-in program did not start");
    return;
  }
  setenv(CMachineDoc::kCommandPortVariable, server.CommandPort().c_str(), 1);
  setenv(CMachineDoc::kEventPortVariable, server.EventPort().c_str(), 1);
  std::unique_ptr<CRegistryBackend> previous = SetCurrentRegistry(std::make_unique<CMemoryRegistry>());
  TempFolder folder;
  std::filesystem::create_directories(folder / "program");
  CConsoleSettings settings(FromUtf8(folder / "program"), FromUtf8(folder / "data"));
  settings.Language = u"gb";
  StoreLoginEntry({u"admin", u"", u"127.0.0.1"}, settings);

  double peakKb = 0;
  double heldKb = 0;
  for (auto _ : state) {
    auto frame = std::make_unique<CMainFrame>(settings);
    frame->Create();
    frame->CreateChildFrames();
    frame->resize(1280, 800);
    frame->show();
    QApplication::processEvents();
    malloc_trim(0);
    ResetPeakMemory();
    const int64_t before = StatusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    frame->StartMachineDocument([](QWidget*) { return false; });
    const bool shown = RunUntil([&] { return EveryWindowShowsEveryMachine(*frame, machines); }, 120000);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The windows paint what they show once.
    QApplication::processEvents();
    peakKb = static_cast<double>(StatusKb("VmHWM") - before);
    heldKb = static_cast<double>(StatusKb("VmRSS") - before);
    frame.reset();
    if (!shown) {
      state.SkipWithError("the console did not show every machine");
      break;
    }
    state.SetIterationTime(seconds);
  }
  SetCurrentRegistry(std::move(previous));
  state.SetItemsProcessed(static_cast<int64_t>(machines) * state.iterations());
  state.counters["machines"] = machines;
  state.counters["peak_MB"] = peakKb / 1024;
  state.counters["peak_KB_per_machine"] = peakKb / machines;
  state.counters["held_KB_per_machine"] = heldKb / machines;
}
BENCHMARK(BM_LoginThroughTheWholeConsole)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->ArgName("machines")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
