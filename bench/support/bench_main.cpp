// The main of every engine benchmark: the allocator set up as the program sets it, then the
// benchmarks.
#include <benchmark/benchmark.h>

#include "platform/malloc_arenas.h"

int main(int argc, char** argv) {
  BoundMallocAddressSpace();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
