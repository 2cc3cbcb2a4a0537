// The reader of the stored logs over a day folder of 1,000,000 records in the page cache (no windows):
//  - a plain read of the day file, for comparison, on a thread of its own as the reader runs on one;
//  - a query matching one record in 1,000: every header checked, the other bodies skipped unread;
//  - a query matching none: the headers alone;
//  - a query matching every record: rows made and stored up to the cap of 100,000, where the reader waits.
// Each reports the time its first page (500 rows) took; the full query also the memory the rows hold at the cap.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "bench/logs/MillionRecords.h"
#include "logs/records/LogFilter.h"
#include "logs/records/LogScan.h"
#include "logs/records/LogViewerKind.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench_logs::MillionRecords;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

LogCondition Query(bool everyMachine) {
  LogCondition condition;
  condition.folder = MillionRecords::Get().Folder();
  condition.serviceMask = ~(uint64_t{1} << CLogFilter::kOnlyBlockedBit);
  if (!everyMachine) condition.serviceMask &= ~(uint64_t{1} << CLogFilter::kAllMachinesBit);
  condition.ips = {bench_logs::MachineIp(7)};
  condition.start = bench_logs::kDayStart;
  condition.end = bench_logs::kDayEnd;
  return condition;
}

// Starts the scan; the first page's time is added to firstPageMs, and the future is ready when the scan ends.
std::future<void> StartScan(CLogScan& scan, double& firstPageMs, std::promise<void>& ended) {
  const Clock::time_point start = Clock::now();
  auto onPage = std::make_shared<int>(0);
  scan.Start(
      [&firstPageMs, start, onPage](int32_t, uint32_t) {
        if (++*onPage == CLogFilter::kPageSize) firstPageMs += MsSince(start);
      },
      [&ended] { ended.set_value(); });
  return ended.get_future();
}

void BM_PlainRead(benchmark::State& state) {
  const MillionRecords& records = MillionRecords::Get();
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    std::thread([&] {
      const int fd = ::open(records.File().c_str(), O_RDONLY | O_CLOEXEC);
      uint64_t sum = 0;
      for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) sum += buffer[got - 1];
      ::close(fd);
      benchmark::DoNotOptimize(sum);
    }).join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(records.Bytes()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneInThousandMatching(benchmark::State& state) {
  const MillionRecords& records = MillionRecords::Get();
  double firstPageMs = 0;
  for (auto _ : state) {
    CLogFilter filter(Query(false));
    CLogScan scan(filter, kRecordViewer);
    std::promise<void> ended;
    StartScan(scan, firstPageMs, ended).wait();
    scan.Join();
    if (filter.RunningNumber() != bench_logs::kRecords / bench_logs::kMachines) state.SkipWithError("wrong count");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(records.Bytes()));
  state.SetItemsProcessed(int64_t(state.iterations()) * bench_logs::kRecords);  // headers checked
  state.counters["first_page_ms"] = benchmark::Counter(firstPageMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneInThousandMatching)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoneMatching(benchmark::State& state) {
  const MillionRecords& records = MillionRecords::Get();
  for (auto _ : state) {
    LogCondition condition = Query(false);
    condition.ips.clear();
    CLogFilter filter(std::move(condition));
    CLogScan scan(filter, kRecordViewer);
    double unused = 0;
    std::promise<void> ended;
    StartScan(scan, unused, ended).wait();
    scan.Join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(records.Bytes()));
  state.SetItemsProcessed(int64_t(state.iterations()) * bench_logs::kRecords);
}
BENCHMARK(BM_NoneMatching)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllMatchingToTheCap(benchmark::State& state) {
  double firstPageMs = 0;
  double heldBytes = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto filter = std::make_unique<CLogFilter>(Query(true));
    auto scan = std::make_unique<CLogScan>(*filter, kRecordViewer);
    std::promise<void> ended;
    std::future<void> end = StartScan(*scan, firstPageMs, ended);
    while (!filter->ReaderPaused()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.PauseTiming();
    heldBytes += double(mallinfo2().uordblks - before);
    scan.reset();  // stops the reader
    filter.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(CLogFilter::kMaxRows));  // rows stored
  state.counters["first_page_ms"] = benchmark::Counter(firstPageMs, benchmark::Counter::kAvgIterations);
  state.counters["MB_at_cap"] = benchmark::Counter(heldBytes / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AllMatchingToTheCap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
