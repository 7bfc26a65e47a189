// The kit's line readers over a large drawing read by the kit, as a load reads it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/DrawingGenerator.h"
#include "plugin/GvzCom.h"

namespace {

void BM_ReadAllGroups(benchmark::State& state) {
  ScratchDrawing drawing(100000);
  int32_t handle = DataFileReadOpen(drawing.path().c_str());
  FileBuff b;
  std::memset(&b, 0, sizeof b);
  if (handle == -1 || !ReadDataFile(handle, &b, DataFileSize(handle))) {
    state.SkipWithError("cannot read the drawing");
    return;
  }
  char value[4096];
  for (auto _ : state) {
    b.readPos = 0;
    int32_t code = 0;
    int64_t groups = 0;
    while (GetNumberToRtn(&b, &code) && GetStringToRtn(&b, value, sizeof value)) ++groups;
    benchmark::DoNotOptimize(groups);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.size);
  FreeFileBuff(&b);
  DataFileClose(handle);
}
BENCHMARK(BM_ReadAllGroups)->Unit(benchmark::kMillisecond);

}  // namespace
