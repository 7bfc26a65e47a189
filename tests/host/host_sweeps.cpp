// The fault sweeps and truncations of the test host, run on the shipped library:
//
//   sweep [--full N] FILE...  for each drawing, the k-th allocation, reallocation and lock
//                             of its load fail, and of its save as well as the k-th file
//                             operation of the save (on Windows also of the kit's reads
//                             of the drawing); the k-th progress report of either stops
//                             it. Every k while there are at most N (default 400), else
//                             a stride that keeps the first and last 64.
//   truncate [--full B] FILE...  every prefix of a drawing of at most B bytes (default
//                             8192) is loaded, of a longer one a stride of about B
//                             prefixes and every one of the first and last 256.
//
// Each failure must report its code (3 memory, 6 file, 1 stopped), leave nothing live, no
// file beside the target and the target with its old bytes (a load may ride out the one
// failed allocation or lock of its block cache, with the clean load's records); after all
// of it the image still saves to the same bytes. One line per drawing says how many
// operations of each kind there were and how many points were tried.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/DxfRecords.h"
#include "tests/host/HostFaults.h"

namespace {

constexpr int kMaxReportedFailures = 10;  // a drawing's failures printed, at most

struct Sweep {
  const char* file;
  int failures = 0;
  std::string counts;  // "load allocation 120 ..." for the summary line
  int points = 0;

  void Fail(const std::string& what) {
    if (failures++ < kMaxReportedFailures) std::printf("FAILED: %s: %s\n", file, what.c_str());
  }
  void Count(const char* phase, const char* kind, int32_t n) {
    counts +=
        std::string(counts.empty() ? "" : ", ") + phase + " " + kind + " " + std::to_string(n);
  }
};

std::string At(const char* phase, const char* kind, int32_t k, int32_t count) {
  return std::string(phase) + " " + kind + " " + std::to_string(k) + " of " + std::to_string(count);
}

HGLOBAL Load(const Exports& e, const char* file, uint32_t progress = 0) {
  SetErrorStatus(-1);
  return e.load(file, 0, 0, progress, 0, 0, 0);
}

int32_t RecordCount(HGLOBAL image) {
  const auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  int32_t records = header != nullptr ? header->blockCount : -1;
  GlobalUnlock(image);
  return records;
}

// What a load under a fault must do: fail with `code`, or, for a fault it may ride out
// (`records` >= 0), give the clean load's records; and leave what was live as it was.
struct LoadExpectation {
  int32_t code;
  int32_t records = -1;
  uint32_t progress = 0;
};

// Returns whether the load gave an image.
bool ExpectLoadFails(const Exports& e, Sweep* s, const Live& before, const LoadExpectation& want,
                     const std::string& where) {
  HGLOBAL image = Load(e, s->file, want.progress);
  int32_t status = GetErrorStatus();
  const bool loaded = image != nullptr;
  if (image != nullptr) {
    int32_t records = RecordCount(image);
    if (want.records < 0) {
      s->Fail(where + ": loaded (error " + std::to_string(status) + "), want error " +
              std::to_string(want.code));
    } else if (status != 0 || records != want.records) {
      s->Fail(where + ": loaded " + std::to_string(records) + " records with error " +
              std::to_string(status) + ", want " + std::to_string(want.records) + " and 0");
    }
    _GVFreeVectImage(image);
  } else if (status != want.code) {
    s->Fail(where + ": error " + std::to_string(status) + ", want " + std::to_string(want.code));
  }
  Live after = LiveNow();
  if (!(after == before)) {
    s->Fail(where + ": left " + Describe(after) + ", was " + Describe(before));
  }
  ++s->points;
  return loaded;
}

void SweepLoad(const Exports& e, Sweep* s, int32_t full, int32_t records) {
  Live before = LiveNow();
  for (const FaultKind& kind : FaultKinds()) {
    if (!kind.load) continue;
    int32_t count = CountOperations([&](int32_t n) {
      ArmFault(kind, n);
      HGLOBAL image = Load(e, s->file);
      bool fired = FaultFired(kind);
      ArmFault(kind, 0);
      if (image != nullptr) _GVFreeVectImage(image);
      return fired;
    });
    s->Count("load", kind.name, count);
    before = LiveNow();  // after the count, which took every failure path once
    // The block cache's allocation and its lock are the memory operations a load can do
    // without (it reads the blocks from the file data instead): once at the most.
    const bool cacheOp = kind.memory && (kind.op == kGvzMemAlloc || kind.op == kGvzMemLock);
    int32_t riddenOut = 0;
    for (int32_t k : FaultPoints(count, full)) {
      ArmFault(kind, k);
      LoadExpectation want{kind.code, kind.mayPass || cacheOp ? records : -1};
      if (ExpectLoadFails(e, s, before, want, At("load", kind.name, k, count))) ++riddenOut;
      ArmFault(kind, 0);
    }
    if (cacheOp && riddenOut > 1) {
      s->Fail(std::string(s->file) + ": load " + kind.name + ": " + std::to_string(riddenOut) +
              " failed operations ridden out, want 1 at the most");
    }
  }
  StoppingProgress counting;
  HGLOBAL image = Load(e, s->file, counting.handle());
  if (image != nullptr) _GVFreeVectImage(image);
  before = LiveNow();
  s->Count("load", "reports", counting.calls);
  for (int32_t k : FaultPoints(counting.calls, full)) {
    StoppingProgress progress(k);
    std::string where = At("load", "stop at report", k, counting.calls);
    ExpectLoadFails(e, s, before, LoadExpectation{1, -1, progress.handle()}, where);
    if (progress.calls != k) s->Fail(where + ": reported " + std::to_string(progress.calls));
  }
}

void SweepSave(const Exports& e, Sweep* s, HGLOBAL image, int32_t full, const std::string& dir) {
  const std::string name = "drawing.dxf";
  const std::string target = dir + "/" + name;
  const std::string old = "old drawing";
  auto save = [&](uint32_t progress) {
    SetErrorStatus(-1);
    return e.save(target.c_str(), image, progress, 0, 0, 0);
  };
  Live before;
  // A save that must fail with `code`, keep the target and leave nothing.
  auto expectRefused = [&](int32_t result, int32_t code, const std::string& where) {
    int32_t status = GetErrorStatus();
    if (result != 0) s->Fail(where + ": saved");
    if (status != code) {
      s->Fail(where + ": error " + std::to_string(status) + ", want " + std::to_string(code));
    }
    if (ReadBytes(target) != old) s->Fail(where + ": the target lost its bytes");
    std::vector<std::string> left = FolderEntries(dir, name);
    if (!left.empty()) s->Fail(where + ": left " + left[0] + " beside the target");
    Live after = LiveNow();
    if (!(after == before)) {
      s->Fail(where + ": left " + Describe(after) + ", was " + Describe(before));
    }
    ++s->points;
  };
  WriteBytes(target, old);
  if (save(0) != 1) {
    s->Fail("the save failed with error " + std::to_string(GetErrorStatus()));
    std::remove(target.c_str());
    return;
  }
  const std::string saved = ReadBytes(target);
  before = LiveNow();  // after a save, which warms what a save keeps
  for (const FaultKind& kind : FaultKinds()) {
    if (!kind.save) continue;
    int32_t count = CountOperations([&](int32_t n) {
      ArmFault(kind, n);
      save(0);
      bool fired = FaultFired(kind);
      ArmFault(kind, 0);
      return fired;
    });
    s->Count("save", kind.name, count);
    before = LiveNow();  // after the count, which took every failure path once
    for (int32_t k : FaultPoints(count, full)) {
      WriteBytes(target, old);
      ArmFault(kind, k);
      int32_t result = save(0);
      ArmFault(kind, 0);
      std::string where = At("save", kind.name, k, count);
      if (result == 1 && kind.mayPass) {
        if (ReadBytes(target) != saved) s->Fail(where + ": saved other bytes");
        std::vector<std::string> left = FolderEntries(dir, name);
        if (!left.empty()) s->Fail(where + ": left " + left[0] + " beside the target");
        if (!(LiveNow() == before)) s->Fail(where + ": left " + Describe(LiveNow()));
        ++s->points;
        continue;
      }
      expectRefused(result, kind.code, where);
    }
  }
  StoppingProgress counting;
  save(counting.handle());
  before = LiveNow();
  s->Count("save", "reports", counting.calls);
  for (int32_t k : FaultPoints(counting.calls, full)) {
    WriteBytes(target, old);
    StoppingProgress progress(k);
    expectRefused(save(progress.handle()), 1, At("save", "stop at report", k, counting.calls));
  }
  if (save(0) != 1 || ReadBytes(target) != saved) {
    s->Fail("after the sweep the image no longer saves to the same bytes");
  }
  std::remove(target.c_str());
}

// Takes "--full N" off the front of the arguments.
int32_t TakeFull(int* argc, char*** argv, int32_t fallback) {
  if (*argc >= 2 && std::strcmp((*argv)[0], "--full") == 0) {
    int32_t n = std::atoi((*argv)[1]);
    *argc -= 2;
    *argv += 2;
    return n > 0 ? n : fallback;
  }
  return fallback;
}

}  // namespace

int RunSweep(const Exports& e, int argc, char** argv) {
  int32_t full = TakeFull(&argc, &argv, 400);
  std::string dir;
  if (!PrepareFaultRun("sweep", &dir)) return 1;
  int failed = 0;
  for (int i = 0; i < argc; ++i) {
    Sweep s;
    s.file = argv[i];
    // A first load warms the library (what it keeps per thread), so that what is live
    // before each sweep is what it leaves after.
    HGLOBAL image = Load(e, s.file);
    if (image == nullptr) {
      s.Fail("the clean load failed with error " + std::to_string(GetErrorStatus()));
    } else {
      int32_t records = RecordCount(image);
      _GVFreeVectImage(image);
      SweepLoad(e, &s, full, records);
      image = Load(e, s.file);
      if (image == nullptr) {
        s.Fail("the load fails after the sweep");
      } else {
        SweepSave(e, &s, image, full, dir);
        _GVFreeVectImage(image);
      }
    }
    std::printf("%s: %s: %d points, %s\n", s.file, s.counts.c_str(), s.points,
                s.failures == 0 ? "ok" : "FAILED");
    if (s.failures > 0) ++failed;
  }
  RemoveFolder(dir);
  std::printf("sweep: %d passed, %d failed\n", argc - failed, failed);
  return failed == 0 ? 0 : 1;
}

int RunTruncate(const Exports& e, int argc, char** argv) {
  int32_t full = TakeFull(&argc, &argv, 8192);
  std::string dir;
  if (!PrepareFaultRun("truncate", &dir)) return 1;
  const std::string path = dir + "/prefix.dxf";
  int failed = 0;
  for (int i = 0; i < argc; ++i) {
    Sweep s;
    s.file = argv[i];
    const std::string bytes = ReadBytes(s.file);
    if (bytes.empty()) s.Fail("cannot read it");
    size_t stride = bytes.size() <= static_cast<size_t>(full) ? 1 : bytes.size() / full + 1;
    int loaded = 0;
    // A load of the whole drawing and of an empty file first: what the library keeps per
    // thread is then in place before the count.
    for (size_t n : {bytes.size(), size_t{0}}) {
      WriteBytes(path, bytes.substr(0, n));
      HGLOBAL warm = Load(e, path.c_str());
      if (warm != nullptr) _GVFreeVectImage(warm);
    }
    Live before = LiveNow();
    for (size_t n = 0; n < bytes.size(); n += (n < 256 || bytes.size() - n < 256) ? 1 : stride) {
      std::string where = "prefix of " + std::to_string(n) + " bytes";
      if (!WriteBytes(path, bytes.substr(0, n))) {
        s.Fail(where + ": cannot write it");
        break;
      }
      HGLOBAL image = Load(e, path.c_str());
      int32_t status = GetErrorStatus();
      if (image != nullptr) {
        ++loaded;
        if (status != 0) s.Fail(where + ": loaded with error " + std::to_string(status));
        _GVFreeVectImage(image);
      } else if (status <= 0) {
        s.Fail(where + ": failed with error " + std::to_string(status));
      }
      Live after = LiveNow();
      if (!(after == before)) s.Fail(where + ": left " + Describe(after));
      ++s.points;
    }
    std::printf("%s: %zu bytes: %d prefixes, %d loaded, %s\n", s.file, bytes.size(), s.points,
                loaded, s.failures == 0 ? "ok" : "FAILED");
    if (s.failures > 0) ++failed;
  }
  RemoveFolder(dir);
  std::printf("truncate: %d passed, %d failed\n", argc - failed, failed);
  return failed == 0 ? 0 : 1;
}
