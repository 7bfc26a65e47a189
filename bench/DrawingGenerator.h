// Generates large drawings for the benchmarks: a mix of every entity kind.
#pragma once

#include <string>

// A drawing of about `entities` entities: lines, circles, arcs, points, 3DFACEs, solids,
// polylines of 8 vertices, texts, and a block inserted every 50 entities.
std::string MakeLargeDrawing(int entities);

// Such a drawing as a file in the current directory (scripts/bench.sh runs the
// benchmarks in build/bench), removed again when the object goes.
class ScratchDrawing {
 public:
  explicit ScratchDrawing(int entities);
  ~ScratchDrawing();
  ScratchDrawing(const ScratchDrawing&) = delete;
  ScratchDrawing& operator=(const ScratchDrawing&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
