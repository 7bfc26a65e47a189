// The kit's progress dialog. A nonzero progress handle is the host's own GvzProgress;
// with 0 the kit's display is used: a bar on stderr while a dialog is open, when stderr
// is a terminal and the operation has run for a moment. A host's stop request (Ctrl-C)
// makes PercentProgress return 0.
#include <atomic>
#include <chrono>
#include <cstdio>

#include "kit/GvzKitHost.h"
#include "platform/Terminal.h"
#include "plugin/GvzCom.h"

namespace {

std::atomic<int32_t> gStopRequested{0};
std::atomic<int32_t> gBarEnabled{1};

struct Dialog {
  GvzDialogStats stats{};
  bool failOpen = false;
  bool open = false;
  bool drawn = false;
  int32_t lastPercent = -1;
  std::chrono::steady_clock::time_point openedAt{};
};
thread_local Dialog tDialog;

// A bar appears only for operations that take longer than this.
constexpr auto kBarDelay = std::chrono::milliseconds(300);

int32_t PercentOf(int32_t current, int32_t total, int32_t first, int32_t last) {
  if (total <= 0) return last;
  int64_t cur = current < 0 ? 0 : (current > total ? total : current);
  return static_cast<int32_t>(first + (static_cast<int64_t>(last) - first) * cur / total);
}

void DrawBar(int32_t percent) {
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  int filled = percent * kWidth / 100;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%", bar, static_cast<int>(percent));
  std::fflush(stderr);
}

}  // namespace

extern "C" {

int32_t GVAPI PercentDlgOpen(uint32_t arg1, uint32_t arg2, uint32_t arg3) {
  Dialog& d = tDialog;
  if (d.failOpen) {
    ++d.stats.openFailures;
    return 0;
  }
  ++d.stats.opens;
  d.stats.lastArgs[0] = arg1;
  d.stats.lastArgs[1] = arg2;
  d.stats.lastArgs[2] = arg3;
  d.open = true;
  d.drawn = false;
  d.lastPercent = -1;
  d.openedAt = std::chrono::steady_clock::now();
  return 1;
}

void GVAPI PercentDlgClose(void) {
  Dialog& d = tDialog;
  ++d.stats.closes;
  if (d.drawn) {
    std::fprintf(stderr, "\r%60s\r", "");
    std::fflush(stderr);
  }
  d.open = false;
  d.drawn = false;
}

int32_t GVAPI PercentProgress(int32_t current, int32_t total, int32_t firstPercent,
                              int32_t lastPercent, uint32_t progress) {
  if (progress != 0) {
    // The host's own object (32-bit build: the handle is its address).
    GvzProgress* host = reinterpret_cast<GvzProgress*>(static_cast<uintptr_t>(progress));
    return host->report != nullptr ? host->report(host, current, total, firstPercent, lastPercent)
                                   : 1;
  }
  if (gStopRequested.load(std::memory_order_relaxed) != 0) return 0;
  Dialog& d = tDialog;
  if (d.open && gBarEnabled.load(std::memory_order_relaxed) != 0) {
    int32_t percent = PercentOf(current, total, firstPercent, lastPercent);
    if (percent != d.lastPercent && std::chrono::steady_clock::now() - d.openedAt >= kBarDelay &&
        StderrIsTerminal()) {
      DrawBar(percent);
      d.drawn = true;
      d.lastPercent = percent;
    }
  }
  return 1;
}

void GVAPI GvzRequestStop(int32_t stop) { gStopRequested.store(stop, std::memory_order_relaxed); }

void GVAPI GvzSetProgressBar(int32_t enabled) {
  gBarEnabled.store(enabled, std::memory_order_relaxed);
}

GvzDialogStats GVAPI GvzGetDialogStats(void) { return tDialog.stats; }

void GVAPI GvzResetDialogStats(void) {
  tDialog.stats = GvzDialogStats{};
  tDialog.failOpen = false;
}

void GVAPI GvzFailDialogOpen(int32_t fail) { tDialog.failOpen = fail != 0; }

}  // extern "C"
