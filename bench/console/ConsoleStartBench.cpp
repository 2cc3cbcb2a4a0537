// The console's start up to its first window (the login dialog) when the settings file has grown to 10 MB
// with other programs' values, beside an ordinary small file. The goal: under 0.5 s with the large file.
// Each start is a fresh process's: a new file store that has read nothing yet, over the file a previous
// run left (the console's values stored, "Running" 0).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <memory>

#include "common/AtomicFile.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/RegistryHelper.h"
#include "console/shell/ConsoleApp.h"
#include "platform/FileRegistry.h"
#include "tests/support/LargeRegistry.h"
#include "tests/support/TempFolder.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_ConsoleStartBench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

void BM_StartToTheLoginDialog(benchmark::State& state) {
  App();
  TempFolder folder;
  std::filesystem::create_directories(folder / "program");
  const std::string path = folder / "registry";
  // The file as a previous run leaves it.
  SetCurrentRegistry(std::make_unique<CFileRegistry>(path));
  {
    CConsoleSettings settings(FromUtf8(folder / "program"), FromUtf8(folder / "data"));
    settings.Load();
    settings.SaveAll(true);
  }
  RegKeys keys = ParseRegistryText(ReadWholeFile(path).value_or(""));
  AddOtherProgramsValues(keys, static_cast<size_t>(state.range(0)) << 20);
  const std::string text = FormatRegistryText(keys);
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileAtomically(path, text);
    auto store = std::make_unique<CFileRegistry>(path);
    CFileRegistry* file = store.get();
    SetCurrentRegistry(std::move(store));
    CConsoleSettings settings(FromUtf8(folder / "program"), FromUtf8(folder / "data"));
    CConsoleApp::Options options;
    options.instanceName = "bench-start";
    options.instanceFolder = QString::fromStdString(folder.Path());
    std::chrono::steady_clock::time_point shown;
    options.login = [&](QWidget*) {
      shown = std::chrono::steady_clock::now();
      return false;
    };
    CConsoleApp app(settings, options);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    app.InitInstance();
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    state.counters["fileReads"] = static_cast<double>(file->FileReads());
  }
  state.counters["fileMB"] = static_cast<double>(text.size()) / (1 << 20);
  SetCurrentRegistry(nullptr);
}
BENCHMARK(BM_StartToTheLoginDialog)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
