// Whole loads and saves of a large generated drawing through the exports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/DrawingGenerator.h"
#include "kit/GvzKitHost.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"

namespace {

// One drawing for both benchmarks, removed when the program ends.
const std::string& DrawingFile(int entities) {
  // Built on the first call only, so that call's count fixes the size and a later argument has no
  // effect; both callers pass 100000. Each calls this before its loop, so writing the file is not
  // timed.
  static const ScratchDrawing drawing(entities);
  return drawing.path();
}

void BM_Load(benchmark::State& state) {
  const std::string& path = DrawingFile(100000);
  for (auto _ : state) {
    HGLOBAL image = _GVDxfFileLoad(path.c_str(), 1024, 768, 0, 0, 0, 0);
    if (image == nullptr) {
      state.SkipWithError("the load failed");
      break;
    }
    // Freed inside the loop, so the timing covers a load and its release, and images do not pile
    // up.
    _GVFreeVectImage(image);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  const std::string& path = DrawingFile(100000);
  // One image, loaded before the loop, serves every save, so the load stays out of the timing.
  HGLOBAL image = _GVDxfFileLoad(path.c_str(), 1024, 768, 0, 0, 0, 0);
  if (image == nullptr) {
    state.SkipWithError("the load failed");
    return;
  }
  std::string out = path + ".out.dxf";
  for (auto _ : state) {
    if (_GVDxfFileSave(out.c_str(), image, 0, 0, 0, 0) == 0) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  std::remove(out.c_str());
  _GVFreeVectImage(image);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace
