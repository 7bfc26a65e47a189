/*
 * Gives the fault commands one way to arm a failure, learn whether it fired and measure what a
 * call left behind. A command prepares its run after the library is loaded, takes a snapshot of
 * live resources, arms a kind from the table, calls the plug-in, asks whether the fault fired,
 * disarms and compares a second snapshot. The memory and file seams keep their own state, and each
 * kind's flag picks the one to use.
 */
#include "tests/host/HostFaults.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include "tests/host/ImportHooks.h"
#endif

namespace fs = std::filesystem;

Live LiveNow() {
  Live live;
  GvzMemStats mem = GvzMemGetStats();
  live.blocks = mem.liveBlocks;
  live.locks = mem.liveLocks;
  live.files = GvzTextFileGetStats().openFiles;
#if defined(_WIN32)
  // Elsewhere the count stays 0 in every snapshot, so comparing two of them still works.
  live.heap = GvzHooksLiveHeapBlocks();  // the sanitizer build watches the heap on Linux
#endif
  return live;
}

std::string Describe(const Live& live) {
  return std::to_string(live.blocks) + " blocks, " + std::to_string(live.locks) + " locks, " +
         std::to_string(live.files) + " open files, " + std::to_string(live.heap) + " heap blocks";
}

bool InstallFaultSeams() {
#if defined(_WIN32)
  // A smaller number means that one of the two is not watched, and its operations would go
  // uncounted.
  return GvzHooksInstall() == 2;  // GvzCom.dll and GvzDxf.dll
#else
  return true;  // the kit's stand-ins are the seams
#endif
}

bool PrepareFaultRun(const char* what, std::string* dir) {
  if (!InstallFaultSeams()) {
    std::printf("FAILED: the fault seams cannot watch the plug-in library\n");
    return false;
  }
  *dir = NewScratchFolder(what);
  if (dir->empty()) {
    std::printf("FAILED: cannot make a scratch folder\n");
    return false;
  }
  return true;
}

// The table is built on the first call and lives until exit, so callers may keep references to its
// entries.
const std::vector<FaultKind>& FaultKinds() {
  // clang-format off
  static const std::vector<FaultKind> kinds = {
      {"allocation",   true,  kGvzMemAlloc,    3, false, true,  true},
      {"reallocation", true,  kGvzMemReAlloc,  3, false, true,  true},
      {"lock",         true,  kGvzMemLock,     3, false, true,  true},
      {"create",       false, kGvzFileCreate,  6, false, false, true},
      {"write",        false, kGvzFileWrite,   6, false, false, true},
      {"sync",         false, kGvzFileSync,    6, false, false, true},
      {"close",        false, kGvzFileClose,   6, false, false, true},
      {"replace",      false, kGvzFileReplace, 6, false, false, true},
#if defined(_WIN32)
      {"query",        false, kGvzFileQuery,   6, true,  false, true},
      {"read",         false, kGvzFileRead,    6, true,  true,  false},
#endif
  };
  // clang-format on
  return kinds;
}

void ArmFault(const FaultKind& kind, int32_t n) {
  if (kind.memory) {
    GvzMemFailNth(kind.op, n);
  } else {
    GvzTextFileFailNth(kind.op, n);
  }
}

bool FaultFired(const FaultKind& kind) {
  return (kind.memory ? GvzMemFaultFired() : GvzTextFileFaultFired()) != 0;
}

namespace {
int32_t GVAPI StopReport(GvzProgress* self, int32_t, int32_t, int32_t, int32_t) {
  // The cast back relies on `base` being the first member, which gives it the address of the whole
  // object.
  auto* p = reinterpret_cast<StoppingProgress*>(self);
  ++p->calls;
  // Zero asks the caller to stop. With stopAt = 3, reports 1 and 2 return 1, and the third and any
  // later one return 0; those later ones are still counted, which shows a caller that went on.
  return p->stopAt > 0 && p->calls >= p->stopAt ? 0 : 1;
}
}  // namespace

StoppingProgress::StoppingProgress(int32_t stop) : stopAt(stop) { base.report = StopReport; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first lets a write error that buffering had held back show in the result.
  return static_cast<bool>(out.flush());
}

std::string NewScratchFolder(const char* what) {
  static std::atomic<int> made{0};
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) return {};
  for (int tries = 0; tries < 1000; ++tries) {
    fs::path folder =
        base /
        ("gvz-host-" + std::string(what) + "-" +
         std::to_string(fs::file_time_type::clock::now().time_since_epoch().count() % 1000000007) +
         "-" + std::to_string(made.fetch_add(1)));
    // This is true only when the folder was newly made; an existing name gives false and the next
    // try uses a new one.
    if (fs::create_directory(folder, ec)) return folder.string();
  }
  return {};
}

std::vector<std::string> FolderEntries(const std::string& folder, const std::string& except) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed, a folder that cannot be opened gives an empty list instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name != except) names.push_back(name);
  }
  return names;
}

void RemoveFolder(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}
