// File output for the writer: create a new file, write bytes, close with its error, and
// replace a target by a finished file. Windows uses its own file API (MoveFileExA replaces
// the target); Linux uses POSIX calls (rename replaces the target in one step). On Linux
// every operation passes a fault-injection point, so that tests can make any one fail.
#include "platform/TextFile.h"

#if defined(_WIN32)

#include <new>

#include "platform/GlobalMemory.h"  // windows.h

struct GvzTextFile {
  HANDLE handle;
};

extern "C" {

GvzTextFile* GVAPI TextFileCreate(const char* path) {
  if (path == nullptr) return nullptr;
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto* file = new (std::nothrow) GvzTextFile{h};
  if (file == nullptr) {
    CloseHandle(h);
    DeleteFileA(path);
  }
  return file;
}

int32_t GVAPI TextFileWrite(GvzTextFile* file, const void* data, uint32_t size) {
  if (file == nullptr || (data == nullptr && size > 0)) return 0;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file->handle, next, size, &written, nullptr) || written == 0) return 0;
    next += written;
    size -= written;
  }
  return 1;
}

int32_t GVAPI TextFileClose(GvzTextFile* file) {
  if (file == nullptr) return 0;
  BOOL closed = CloseHandle(file->handle);
  delete file;
  return closed ? 1 : 0;
}

int32_t GVAPI TextFileReplace(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return 0;
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
}

}  // extern "C"

#else  // Linux

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <new>

#include "platform/FaultCountdown.h"
#include "platform/TextFileTestSeams.h"

struct GvzTextFile {
  int fd;
};

namespace {

struct Seams {
  std::mutex mutex;
  GvzTextFileStats stats{};
  FaultCountdown fault;
};

Seams& TheSeams() {
  static Seams* seams = new Seams;  // never destroyed: usable during exit
  return *seams;
}

// Counts one operation of kind `op`; true when it is the armed fault.
bool CountAndFault(uint32_t op, int32_t GvzTextFileStats::*counter) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  ++(s.stats.*counter);
  return s.fault.Fires(op);
}

void CountOpenFiles(int32_t delta) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  s.stats.openFiles += delta;
}

}  // namespace

extern "C" {

GvzTextFile* GVAPI TextFileCreate(const char* path) {
  if (path == nullptr) return nullptr;
  if (CountAndFault(kGvzFileCreate, &GvzTextFileStats::creates)) return nullptr;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  auto* file = new (std::nothrow) GvzTextFile{fd};
  if (file == nullptr) {
    close(fd);
    unlink(path);
    return nullptr;
  }
  CountOpenFiles(1);
  return file;
}

int32_t GVAPI TextFileWrite(GvzTextFile* file, const void* data, uint32_t size) {
  if (file == nullptr || (data == nullptr && size > 0)) return 0;
  if (CountAndFault(kGvzFileWrite, &GvzTextFileStats::writes)) return 0;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(file->fd, next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    next += n;
    size -= static_cast<uint32_t>(n);
  }
  return 1;
}

int32_t GVAPI TextFileClose(GvzTextFile* file) {
  if (file == nullptr) return 0;
  bool fault = CountAndFault(kGvzFileClose, &GvzTextFileStats::closes);
  CountOpenFiles(-1);
  // close is not retried on EINTR: the descriptor is released either way.
  int closed = close(file->fd);
  delete file;
  return closed == 0 && !fault ? 1 : 0;
}

int32_t GVAPI TextFileReplace(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return 0;
  if (CountAndFault(kGvzFileReplace, &GvzTextFileStats::replaces)) return 0;
  return rename(from, to) == 0 ? 1 : 0;
}

GvzTextFileStats GVAPI GvzTextFileGetStats(void) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  return s.stats;
}

void GVAPI GvzTextFileResetStats(void) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  s.stats = GvzTextFileStats{s.stats.openFiles, 0, 0, 0, 0};
}

void GVAPI GvzTextFileFailNth(uint32_t opMask, int32_t n) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  s.fault.Arm(opMask, n);
}

int32_t GVAPI GvzTextFileFaultFired(void) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  return s.fault.fired;
}

}  // extern "C"

#endif
