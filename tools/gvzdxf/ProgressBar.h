// One bar on stderr for a batch of files converted on several threads (the kit's own bar
// shows one load or save, so it is switched off then). Drawn only on a terminal.
#pragma once

#include <mutex>

class BatchProgress {
 public:
  explicit BatchProgress(int total);
  ~BatchProgress();
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // Draws the bar at 0 files.
  void Start();
  // One more file is done: runs `print` (its message) with the bar taken off the line,
  // then draws the bar again.
  template <typename Print>
  void FileDone(Print print) {
    std::lock_guard<std::mutex> hold(mutex_);
    Clear();
    print();
    ++done_;
    Draw();
  }

 private:
  void Draw();
  void Clear();

  std::mutex mutex_;
  int total_;
  int done_ = 0;
  bool enabled_;
  bool drawn_ = false;
};
