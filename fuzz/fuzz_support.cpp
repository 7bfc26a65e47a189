/*
 * Arms faults, feeds input bytes to the plug-in through a file path, and aborts when a load or
 * save breaks its contract; an abort is how a finding reaches the fuzzer. A target first splits
 * the trailer off its input, then stores the rest as the input file, then loads or saves with the
 * chosen fault. The fault counters are set just before the plug-in call and cleared right after
 * it, so the checks and the release run without injected failures. Paths, folders and the progress
 * object are static or per thread and are reused from one input to the next.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(_WIN32)
#include <process.h>

#include <filesystem>
#else
#include <dirent.h>
#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#if defined(GVZ_COUNT_CHECK)
#include "tests/support/CountCheck.h"
#endif

FuzzMode TakeFuzzMode(const uint8_t** data, size_t* size) {
  FuzzMode mode;
  if (*size == 0) return mode;
  uint8_t last = (*data)[*size - 1];
  *size -= 1;
  // A lone byte with bit 7 set has no partner to take, so it too means no fault.
  if ((last & 0x80) == 0 || *size == 0) return mode;
  uint8_t previous = (*data)[*size - 1];
  *size -= 1;
  // For example, last = 0xA3 and previous = 4 give n = (4 + 1) * (3 + 1) = 20 and kind 1, a stop
  // at report 20.
  int n = (previous + 1) * ((last & 0x1F) + 1);
  switch ((last >> 5) & 3) {
    case 0: mode.memoryFault = n; break;
    case 1: mode.progressStop = n; break;
    case 2: mode.fileFault = n; break;
    default:
      mode.memoryFault = n;
      mode.saveOnly = true;
      break;
  }
  return mode;
}

#if defined(_WIN32)

// Windows (the replay of the shipped DLL): the input is a file in a folder of its own, the
// outputs go to another, both under the temporary folder and removed at exit.
namespace {
namespace fs = std::filesystem;

std::string ProcessFolder(const char* what) {
  fs::path folder = fs::temp_directory_path() /
                    ("gvzdxf-fuzz-" + std::string(what) + "-" + std::to_string(_getpid()));
  std::error_code ec;
  // An existing folder is no error here, so one left under the same process id is reused.
  fs::create_directory(folder, ec);
  if (ec) std::abort();
  return folder.string();
}

const std::string& ScratchFolder() {
  static const std::string folder = ProcessFolder("out");
  return folder;
}

const std::string& InputFolder() {
  static const std::string folder = ProcessFolder("in");
  return folder;
}

void RemoveFolders() {
  std::error_code ec;
  fs::remove_all(ScratchFolder(), ec);
  fs::remove_all(InputFolder(), ec);
}
}  // namespace

const std::string& InputFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::atexit(RemoveFolders);
    return InputFolder() + "/input.dxf";
  }();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) std::abort();
  return path;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void AbortOnStrayFiles(const char* what) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), ec)) {
    std::fprintf(stderr, "%s left %s behind\n", what, entry.path().filename().string().c_str());
    std::abort();
  }
  // A folder that cannot be opened yields an empty loop, which would otherwise pass as a folder
  // without strays.
  if (ec) std::abort();
}

#else

const std::string& InputFile(const uint8_t* data, size_t size) {
  static int fd = -1;
  static std::string path;
  if (fd < 0) {
    fd = memfd_create("gvzdxf-fuzz-input", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  // The one descriptor serves every input, so the old contents go first; otherwise a shorter input
  // would keep the tail of the longer one before it.
  if (ftruncate(fd, 0) != 0) std::abort();
  size_t done = 0;
  while (done < size) {
    // Writes at explicit offsets, continuing after a partial write; an empty input skips the loop
    // and leaves an empty file.
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  return path;
}

namespace {
// This process's own output folder, in memory-backed storage when there is some.
const std::string& ScratchFolder() {
  static std::string folder;
  if (folder.empty()) {
    struct stat st;
    const char* dir = std::getenv("TMPDIR");
    std::string base;
    if (dir != nullptr && *dir != '\0') {
      base = dir;
    } else if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0) {
      base = "/dev/shm";
    } else {
      base = "/tmp";
    }
    folder = base + "/gvzdxf-fuzz-" + std::to_string(getpid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) std::abort();
    // Registered after the static string is constructed, so the handler runs before that string is
    // destroyed. rmdir removes only an empty folder.
    std::atexit([] { rmdir(ScratchFolder().c_str()); });
  }
  return folder;
}
}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as a file left behind.
  return lstat(path.c_str(), &st) == 0;
}

void AbortOnStrayFiles(const char* what) {
  DIR* dir = opendir(ScratchFolder().c_str());
  if (dir == nullptr) std::abort();
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      std::fprintf(stderr, "%s left %s behind\n", what, entry->d_name);
      std::abort();
    }
  }
  closedir(dir);
}

#endif

// Each call overwrites the same string, so a reference from an earlier call then shows the new
// suffix.
const std::string& ScratchOutputPath(const char* suffix) {
  static std::string path;
  path = ScratchFolder() + "/out" + suffix;
  return path;
}

void AbortOnLeak(const GvzMemStats& baseline, const char* what) {
  GvzMemStats now = GvzMemGetStats();
  // Compares for equality: releasing more than was taken since the baseline aborts as well.
  if (now.liveBlocks != baseline.liveBlocks || now.liveLocks != baseline.liveLocks) {
    std::fprintf(stderr, "%s left %d blocks and %d locks behind\n", what,
                 static_cast<int>(now.liveBlocks - baseline.liveBlocks),
                 static_cast<int>(now.liveLocks - baseline.liveLocks));
    std::abort();
  }
}

namespace {
// True when a value line of a numeric group (not 0 to 9, the texts and names) holds
// anything but spaces, digits, a sign and a point, or is a negative zero.
bool HoldsBadNumber(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int code = -1;
  // Lines alternate between group code and value, so one flag tracks which is next; a code that is
  // not a number reads as 0 and its value is skipped as text.
  for (bool isCode = true; std::getline(in, line); isCode = !isCode) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isCode) {
      code = std::atoi(line.c_str());
      continue;
    }
    if (code <= 9) continue;
    // Letters betray "nan" and "inf", and an exponent such as "1e+20" is refused too; "-0.500000"
    // passes, since just the exact zero text is compared.
    if (line == "-0.000000" || line.find_first_not_of(" -.0123456789") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

void FuzzSave(HGLOBAL image, const FuzzMode& mode, int memoryFault) {
  const std::string& out = ScratchOutputPath(".dxf");
  GvzMemFailNth(kGvzMemAll, memoryFault);
  GvzTextFileFailNth(kGvzFileAll, mode.fileFault);
  // The preset -1 shows whether the save set a status itself: a failure that leaves it untouched
  // is caught by the <= 0 test below.
  SetErrorStatus(-1);
  int32_t saved =
      _GVDxfFileSave(out.c_str(), image, FuzzProgressHandle(mode.progressStop), 0, 0, 0);
  GvzMemFailNth(0, 0);
  GvzTextFileFailNth(0, 0);
  bool exists = FileExists(out);
  if (saved == 0 && (exists || GetErrorStatus() <= 0)) std::abort();
  if (saved != 0 && (!exists || HoldsBadNumber(out))) std::abort();
  // The output lies in the folder checked next, so it must go first. The image stays with the
  // caller, who frees it.
  std::remove(out.c_str());
  AbortOnStrayFiles("save");
}

namespace {
// base must stay the first member: Report casts the GvzProgress pointer it receives back to this
// struct.
struct StoppingProgress {
  GvzProgress base;
  int calls;
  int stopAt;
};
int32_t GVAPI Report(GvzProgress* self, int32_t, int32_t, int32_t, int32_t) {
  auto* p = reinterpret_cast<StoppingProgress*>(self);
  // With stopAt = 3 the first two reports return 1, and the third and later ones return 0.
  return ++p->calls >= p->stopAt ? 0 : 1;
}
thread_local StoppingProgress tProgress;
}  // namespace

// The handle refers to this thread's single object, so a new call with a positive stopAt restarts
// the count for earlier handles too.
uint32_t FuzzProgressHandle(int stopAt) {
  if (stopAt <= 0) return 0;
  tProgress.base.report = Report;
  tProgress.calls = 0;
  tProgress.stopAt = stopAt;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&tProgress));
}

int32_t FuzzLoad(const std::string& path, const FuzzMode& mode) {
  GvzMemStats baseline = GvzMemGetStats();
  // saveOnly is not consulted, so kind 3 fails a load operation here just as kind 0 does.
  GvzMemFailNth(kGvzMemAll, mode.memoryFault);
  SetErrorStatus(-1);
  HGLOBAL image =
      _GVDxfFileLoad(path.c_str(), 640, 480, FuzzProgressHandle(mode.progressStop), 0, 0, 0);
  GvzMemFailNth(0, 0);
  const int32_t error = GetErrorStatus();
  if (image != nullptr) {
    if (error != 0) std::abort();
    _GVFreeVectImage(image);
  } else if (error <= 0) {
    std::abort();  // a failure must say why
  }
  AbortOnLeak(baseline, "load");
  return error;
}

void FuzzCheckCountPass(const std::string& path) {
#if defined(GVZ_COUNT_CHECK)
  // No fault is armed in this check, so a disagreement comes from the drawing itself.
  GvzMemStats baseline = GvzMemGetStats();
  std::string why;
  if (!CountPassAgrees(path.c_str(), &why)) {
    std::fprintf(stderr, "the count pass disagrees: %s\n", why.c_str());
    std::abort();
  }
  AbortOnLeak(baseline, "count check");
#else
  static_cast<void>(path);
#endif
}
