// The flux window over a month of statistics files, 30 days of 10,000 machines each (300,000 records), written
// once per program with the day-folder writer (offscreen platform):
//  - listed: from opening the window on a query by the 10,000 machines' addresses until its reader has parsed,
//    filtered and totalled every day and the list holds every row (310,001 with the totals);
//  - workbook: the list of 310,001 rows written as an .xlsx file.
#include <benchmark/benchmark.h>

#include <QSignalSpy>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/logs/OffscreenApp.h"
#include "logs/export/core/PageWorkbook.h"
#include "logs/models/FluxModel.h"
#include "logs/viewers/FluxLogDlg.h"
#include "sim/DayFiles.h"

namespace {

constexpr int kDays = 30;
constexpr int kMachines = 10'000;

uint32_t MachineIp(int i) { return 10u | ((i / 250u) << 16) | ((i % 250u + 1) << 24); }

class FluxMonth {
 public:
  static const FluxMonth& Get() {
    static const FluxMonth month;
    return month;
  }
  const std::filesystem::path& Folder() const { return m_folder; }
  FluxMonth(const FluxMonth&) = delete;
  ~FluxMonth() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }

 private:
  FluxMonth() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lw-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    m_folder = pattern;
    CDayFiles days(m_folder);
    for (int day = 1; day <= kDays; ++day) {
      std::vector<FluxStat> stats(kMachines);
      for (int i = 0; i < kMachines; ++i) {
        FluxStat& stat = stats[static_cast<size_t>(i)];
        stat.ip = MachineIp(i);
        stat.name = "PC-" + std::to_string(i);
        const uint8_t mac[6] = {0x00, 0x1A, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 0x4D, 0x5E};
        std::memcpy(stat.mac, mac, 6);
        stat.bytes = uint64_t(i + 1) * 1'048'576 * day;
        stat.clicks = static_cast<uint32_t>(i % 500);
        stat.onlineMs = uint64_t(i % 24) * 3'600'000;
      }
      if (!days.WriteFlux(CDayFiles::DayName(2024, 1, day), stats)) std::abort();
    }
  }
  std::filesystem::path m_folder;
};

struct Fixture {
  static LogCondition EveryMachine() {
    LogCondition condition;
    condition.folder = FluxMonth::Get().Folder();
    for (int i = 0; i < kMachines; ++i) condition.ips.insert(MachineIp(i));
    condition.start = CDayFiles::FileTime(2024, 1, 1);
    condition.end = CDayFiles::FileTime(2024, 1, 31, 23, 59, 59);
    return condition;
  }
  // Opens the window, shown, and waits until its list is complete.
  static std::unique_ptr<CFluxLogDlg> OpenListed(const LogCondition& condition) {
    auto window = std::make_unique<CFluxLogDlg>(nullptr, condition, nullptr);
    window->show();
    QSignalSpy ended(&window->Model(), &CFluxModel::readerEnded);
    if (!ended.wait(120'000)) std::abort();
    QCoreApplication::processEvents();
    return window;
  }
};

void BM_FluxMonthListed(benchmark::State& state) {
  OffscreenApp();
  FluxMonth::Get();
  const LogCondition condition = Fixture::EveryMachine();
  int rows = 0;
  for (auto _ : state) {
    std::unique_ptr<CFluxLogDlg> window = Fixture::OpenListed(condition);
    rows = window->Model().rowCount();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.SetItemsProcessed(int64_t(state.iterations()) * kDays * kMachines);
}
BENCHMARK(BM_FluxMonthListed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FluxMonthWorkbook(benchmark::State& state) {
  OffscreenApp();
  std::unique_ptr<CFluxLogDlg> window = Fixture::OpenListed(Fixture::EveryMachine());
  const std::filesystem::path path = FluxMonth::Get().Folder() / "month.xlsx";
  for (auto _ : state) {
    if (!WritePageWorkbook(window->Model(), QString::fromStdString(path.string()))) std::abort();
  }
  state.counters["rows"] = window->Model().rowCount();
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_FluxMonthWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
