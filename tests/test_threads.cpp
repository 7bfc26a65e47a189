// Calls on different threads share nothing: eight threads load and save every sample
// drawing at once, round after round, each into files of its own, and every result is
// the one a serial run gives, byte for byte, with the same error status.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "plugin/DxfPlugin.h"
#include "tests/host/LoadSaveOutcome.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 4;

using Outcome = LoadSaveOutcome;

// Loads `in` and saves it as `out`: what each step reported and what was written.
Outcome LoadAndSave(const std::string& in, const std::string& out, int32_t width) {
  Outcome o;
  SetErrorStatus(-1);
  HGLOBAL image = _GVDxfFileLoad(in.c_str(), width, width * 3 / 4, 0, 0, 0, 0);
  o.loadStatus = GetErrorStatus();
  if (image == nullptr) return o;
  const auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  o.records = header->blockCount;
  GlobalUnlock(image);
  SetErrorStatus(-1);
  _GVDxfFileSave(out.c_str(), image, 0, 0, 0, 0);
  o.saveStatus = GetErrorStatus();
  o.saved = ReadFileBytes(out);
  fs::remove(out);
  _GVFreeVectImage(image);
  return o;
}

TEST(Threads, EightThreadsGiveWhatASerialRunGives) {
  std::vector<std::string> samples;
  for (const char* root : {GVZ_SOURCE_DIR "/tests/data", GVZ_SOURCE_DIR "/examples"}) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file() && e.path().extension() == ".dxf")
        samples.push_back(e.path().string());
    }
  }
  std::sort(samples.begin(), samples.end());
  ASSERT_GE(samples.size(), 8u);
  std::string dir = TempPath("-threads");
  fs::create_directory(dir);

  // Each thread takes its own view size, so that threads differ in what they compute.
  auto widthOf = [](int thread) { return 400 + 80 * thread; };
  std::map<std::pair<size_t, int>, Outcome> serial;
  for (size_t s = 0; s < samples.size(); ++s) {
    for (int t = 0; t < kThreads; ++t) {
      const Outcome& o = serial[{s, t}] = LoadAndSave(samples[s], dir + "/serial.dxf", widthOf(t));
      ASSERT_EQ(o.saveStatus, 0) << samples[s];
    }
  }

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  std::vector<std::string> firstMismatch(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another sample, so that all of them run at once.
        for (size_t i = 0; i < samples.size(); ++i) {
          size_t s = (i + static_cast<size_t>(t)) % samples.size();
          std::string out = dir + "/t" + std::to_string(t) + ".dxf";
          if (!(LoadAndSave(samples[s], out, widthOf(t)) == serial.at({s, t}))) {
            if (mismatches.fetch_add(1) == 0) firstMismatch[static_cast<size_t>(t)] = samples[s];
          }
        }
      }
    });
  }
  go.store(true);
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  for (const std::string& m : firstMismatch) {
    if (!m.empty()) ADD_FAILURE() << "first differing drawing: " << m;
  }
  fs::remove_all(dir);
}

}  // namespace
