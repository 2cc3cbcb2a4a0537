// The record viewer's window over the day folder of a million records (offscreen platform):
//  - the first page: from opening the viewer on a query that matches every record until its list holds 500 rows;
//  - a 500-row page sorted by a text column, ascending and descending in turn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

#include "bench/logs/MillionRecords.h"
#include "bench/logs/OffscreenApp.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "logs/records/LogViewerKind.h"
#include "logs/viewers/LookLogDlg.h"

namespace {

using bench_logs::MillionRecords;

struct Fixture {
  Fixture() {
    OffscreenApp();
    // Sorting more than 1,000 stored rows asks first: the answer is yes.
    SetMessageBoxResponder([](const BoxRequest&) { return QMessageBox::Yes; });
  }
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  static LogCondition EveryRecord() {
    LogCondition condition;
    condition.folder = MillionRecords::Get().Folder();
    condition.serviceMask = ~(uint64_t{1} << CLogFilter::kOnlyBlockedBit);
    condition.start = bench_logs::kDayStart;
    condition.end = bench_logs::kDayEnd;
    return condition;
  }
  // Opens a viewer and waits until its first page is listed.
  std::unique_ptr<CLookLogDlg> OpenFirstPage() {
    auto viewer = std::make_unique<CLookLogDlg>(nullptr, false, EveryRecord(), nullptr);
    while (viewer->List()->rowCount() < CLogFilter::kPageSize)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return viewer;
  }
};

void BM_FirstPageListed(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  MillionRecords::Get();
  for (auto _ : state) {
    std::unique_ptr<CLookLogDlg> viewer = fixture.OpenFirstPage();
    state.PauseTiming();
    viewer.reset();  // stops the reader
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPageListed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortPageByText(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  std::unique_ptr<CLookLogDlg> viewer = fixture.OpenFirstPage();
  viewer->Core().Stop();
  while (viewer->Core().IsReading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  // The content column: texts that differ.
  const int column = record_row::kContent + 1;
  for (auto _ : state) viewer->OnColumnClick(column);
  state.SetItemsProcessed(int64_t(state.iterations()) * viewer->List()->rowCount());
}
BENCHMARK(BM_SortPageByText)->Unit(benchmark::kMillisecond);

}  // namespace
