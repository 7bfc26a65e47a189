// The batch progress bar.
#include <cstdio>

#include "platform/Terminal.h"
#include "tools/gvzdxf/ProgressBar.h"

// Redraws one batch status line in place on stderr, only for several files on a terminal; Draw and
// Clear take no lock, so callers hold mutex_.
BatchProgress::BatchProgress(int total)
    : total_(total), enabled_(total > 1 && StderrIsTerminal()) {}

BatchProgress::~BatchProgress() {
  std::lock_guard<std::mutex> hold(mutex_);
  Clear();
}

void BatchProgress::Start() {
  std::lock_guard<std::mutex> hold(mutex_);
  Draw();
}

void BatchProgress::Draw() {
  if (!enabled_) return;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  int filled = total_ > 0 ? done_ * kWidth / total_ : kWidth;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %d/%d files", bar, done_, total_);
  std::fflush(stderr);
  drawn_ = true;
}

void BatchProgress::Clear() {
  if (!drawn_) return;
  // Blanks 70 columns: 49 fixed characters plus at most 21 for two ten-digit counts and their
  // slash.
  std::fprintf(stderr, "\r%70s\r", "");
  std::fflush(stderr);
  drawn_ = false;
}
