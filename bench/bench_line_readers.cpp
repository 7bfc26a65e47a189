// The kit's line readers over a large drawing held in memory.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/DrawingGenerator.h"
#include "plugin/GvzCom.h"

namespace {

void BM_ReadAllGroups(benchmark::State& state) {
  static const std::string drawing = MakeLargeDrawing(100000);
  char value[4096];
  for (auto _ : state) {
    FileBuff b;
    std::memset(&b, 0, sizeof b);
    b.data = drawing.data();
    b.size = static_cast<uint32_t>(drawing.size());
    int32_t code = 0;
    int64_t groups = 0;
    while (GetNumberToRtn(&b, &code) && GetStringToRtn(&b, value, sizeof value)) ++groups;
    benchmark::DoNotOptimize(groups);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(drawing.size()));
}
BENCHMARK(BM_ReadAllGroups)->Unit(benchmark::kMillisecond);

}  // namespace
