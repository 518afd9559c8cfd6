// The main of every window benchmark: the allocator and the application object as the program
// sets them up (on the X server of xvfb-run), then the benchmarks.
#include <benchmark/benchmark.h>

#include "platform/malloc_arenas.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  BoundMallocAddressSpace();
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
