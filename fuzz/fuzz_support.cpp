#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"

FuzzMode TakeFuzzMode(const uint8_t** data, size_t* size) {
  FuzzMode mode;
  if (*size == 0) return mode;
  uint8_t last = (*data)[*size - 1];
  *size -= 1;
  if ((last & 0x80) == 0) return mode;
  int n = (last & 0x3F) + 1;
  if ((last & 0x40) != 0) {
    mode.progressStop = n;
  } else {
    mode.memoryFault = n;
  }
  return mode;
}

const std::string& WriteScratchFile(const uint8_t* data, size_t size, const char* suffix) {
  static std::string path;
  const char* dir = std::getenv("TMPDIR");
  path = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/gvzdxf-fuzz-" +
         std::to_string(getpid()) + suffix;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

void AbortOnLeak(const GvzMemStats& baseline, const char* what) {
  GvzMemStats now = GvzMemGetStats();
  if (now.liveBlocks != baseline.liveBlocks || now.liveLocks != baseline.liveLocks) {
    std::fprintf(stderr, "%s left %d blocks and %d locks behind\n", what,
                 static_cast<int>(now.liveBlocks - baseline.liveBlocks),
                 static_cast<int>(now.liveLocks - baseline.liveLocks));
    std::abort();
  }
}

namespace {
struct StoppingProgress {
  GvzProgress base;
  int calls;
  int stopAt;
};
int32_t GVAPI Report(GvzProgress* self, int32_t, int32_t, int32_t, int32_t) {
  auto* p = reinterpret_cast<StoppingProgress*>(self);
  return ++p->calls >= p->stopAt ? 0 : 1;
}
thread_local StoppingProgress tProgress;
}  // namespace

uint32_t FuzzProgressHandle(int stopAt) {
  if (stopAt <= 0) return 0;
  tProgress.base.report = Report;
  tProgress.calls = 0;
  tProgress.stopAt = stopAt;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&tProgress));
}
