// The memory a texture size round trip leaves with the process (run under xvfb-run): a model of 40
// texture groups goes from 512 to 2048 and back; the counters are the process's resident memory
// at 512, at 2048 and a second after the way back, in megabytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QAction>
#include <QDir>
#include <fstream>
#include <string>

#include "app/app_windows.h"
#include "app/main_frm.h"
#include "settings/settings.h"
#include "support/gui_bench.h"

namespace {

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A model of count texture groups, one triangle each, in folder; returns the OBJ file's path.
std::string WriteModelOfGroups(const QString& folder, int count) {
  QDir().mkpath(folder);
  std::string mtl, obj = "mtllib groups.mtl\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n";
  for (int g = 0; g < count; ++g) {
    mtl += "newmtl m" + std::to_string(g) + "\n";
    obj += "usemtl m" + std::to_string(g) + "\nf 1/1 2/2 3/3\n";
  }
  const std::string base = folder.toStdString() + "/groups";
  std::ofstream(base + ".mtl") << mtl;
  std::ofstream(base + ".obj") << obj;
  return base + ".obj";
}

void BM_TextureSizeRoundTripResidentMemory(benchmark::State& state) {
  const Editor editor;
  ResetSettingsToDefaults();
  const std::string model = WriteModelOfGroups(editor.config, 40);
  TMainFrm* w = CreateAppWindows(model.c_str());
  w->show();
  RunEventLoop(1000);
  for (auto _ : state) {
    state.counters["MB_at_512"] = ResidentMegabytes();
    w->AcTextureSize2048->trigger();
    RunEventLoop(1000);
    state.counters["MB_at_2048"] = ResidentMegabytes();
    w->AcTextureSize0512->trigger();
    RunEventLoop(1000);
    state.counters["MB_back_at_512"] = ResidentMegabytes();
  }
  FreeAppWindows();
}
BENCHMARK(BM_TextureSizeRoundTripResidentMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
