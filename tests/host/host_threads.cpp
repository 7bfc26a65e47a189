// threads N ROUNDS FILE...: N threads load and save every drawing at once, ROUNDS times,
// each into files of its own and with a view size of its own, and every outcome (the codes,
// the records, the saved bytes) is the one a serial run gives; afterwards nothing that the
// library allocated or opened is still live.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/DxfRecords.h"
#include "tests/host/HostFaults.h"
#include "tests/host/LoadSaveOutcome.h"

namespace {

using Outcome = LoadSaveOutcome;

Outcome LoadAndSave(const Exports& e, const std::string& in, const std::string& out,
                    int32_t width) {
  Outcome o;
  SetErrorStatus(-1);
  HGLOBAL image = e.load(in.c_str(), width, width * 3 / 4, 0, 0, 0, 0);
  o.loadStatus = GetErrorStatus();
  if (image == nullptr) return o;
  const auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  o.records = header != nullptr ? header->blockCount : -2;
  GlobalUnlock(image);
  SetErrorStatus(-1);
  e.save(out.c_str(), image, 0, 0, 0, 0);
  o.saveStatus = GetErrorStatus();
  o.saved = ReadBytes(out);
  std::remove(out.c_str());
  _GVFreeVectImage(image);
  return o;
}

}  // namespace

int RunThreads(const Exports& e, int argc, char** argv) {
  int threadCount = argc >= 1 ? std::atoi(argv[0]) : 0;
  int rounds = argc >= 2 ? std::atoi(argv[1]) : 0;
  if (threadCount < 1 || rounds < 1 || argc < 3) {
    std::printf("usage: gvz_test_host threads N ROUNDS FILE...\n");
    return 2;
  }
  std::vector<std::string> files(argv + 2, argv + argc);
  std::string dir;
  if (!PrepareFaultRun("threads", &dir)) return 1;
  auto widthOf = [](int thread) { return 400 + 80 * thread; };
  std::map<std::pair<size_t, int>, Outcome> serial;
  int failures = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    for (int t = 0; t < threadCount; ++t) {
      const Outcome& o = serial[{f, t}] = LoadAndSave(e, files[f], dir + "/serial.dxf", widthOf(t));
      if (o.saveStatus != 0) {
        std::printf("FAILED: %s: the serial load and save gave errors %d and %d\n",
                    files[f].c_str(), static_cast<int>(o.loadStatus),
                    static_cast<int>(o.saveStatus));
        ++failures;
      }
    }
  }
  Live before = LiveNow();

  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::string> firstMismatch(static_cast<size_t>(threadCount));
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < rounds; ++round) {
        // Each thread starts at another drawing, so that all of them run at once.
        for (size_t i = 0; i < files.size(); ++i) {
          size_t f = (i + static_cast<size_t>(t)) % files.size();
          std::string out = dir + "/t" + std::to_string(t) + ".dxf";
          if (!(LoadAndSave(e, files[f], out, widthOf(t)) == serial.at({f, t}))) {
            if (mismatches.fetch_add(1) == 0) firstMismatch[static_cast<size_t>(t)] = files[f];
          }
        }
      }
    });
  }
  go.store(true);
  for (std::thread& th : threads) th.join();
  for (const std::string& m : firstMismatch) {
    if (!m.empty()) std::printf("FAILED: %s differs from the serial run\n", m.c_str());
  }
  if (mismatches.load() > 0) {
    std::printf("FAILED: %d outcomes differ from the serial run\n", mismatches.load());
    ++failures;
  }
  Live after = LiveNow();
  // The kit's table of open files grows with the files open at once and stays: only the
  // library's global memory and files must be back where they were.
  if (after.blocks != before.blocks || after.locks != before.locks || after.files != before.files) {
    std::printf("FAILED: the threads left %s, was %s\n", Describe(after).c_str(),
                Describe(before).c_str());
    ++failures;
  }
  std::vector<std::string> left = FolderEntries(dir, "");
  if (!left.empty()) {
    std::printf("FAILED: the threads left %s in the folder\n", left[0].c_str());
    ++failures;
  }
  RemoveFolder(dir);
  std::printf("threads: %d threads, %d rounds, %zu drawings, %zu loads and saves: %s\n",
              threadCount, rounds, files.size(),
              files.size() * static_cast<size_t>(threadCount) * static_cast<size_t>(rounds),
              failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
