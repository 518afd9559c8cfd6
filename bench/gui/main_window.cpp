// The editor's start and rest (run under xvfb-run): the time from the end of the splash's second
// to a usable main window (settings read, default sphere built, window shown, the first idle pass
// done: meshes, textures and placement plane in place), and the processor time a quiet window
// takes over five seconds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "app/app_windows.h"
#include "app/main_frm.h"
#include "settings/settings.h"
#include "support/gui_bench.h"

namespace {

double ProcessorSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

void BM_StartToUsableWindow(benchmark::State& state) {
  Editor editor;
  for (auto _ : state) {
    ResetSettingsToDefaults();
    QElapsedTimer clock;
    clock.start();
    TMainFrm* w = CreateAppWindows(nullptr);
    w->show();
    // Usable: shown, and the first idle pass has built the 3D view.
    while (w->isUpdateModel || w->isUpdateTexture || !w->windowHandle() || !w->windowHandle()->isExposed())
      RunEventLoop(1);
    state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
    state.PauseTiming();
    FreeAppWindows();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToUsableWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QuietWindowProcessorTime(benchmark::State& state) {
  Editor editor;
  ResetSettingsToDefaults();
  TMainFrm* w = CreateAppWindows(nullptr);
  w->show();
  RunEventLoop(500);
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    RunEventLoop(5000);
    state.counters["cpu_ms_in_5s"] = (ProcessorSeconds() - before) * 1000;
  }
  FreeAppWindows();
}
BENCHMARK(BM_QuietWindowProcessorTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
