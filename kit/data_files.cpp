// The kit's files: open, size, type, read whole into a FileBuff, close, delete.
// Handles index a process-wide table of open files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "kit/KitInternal.h"
#include "platform/LargeBlocks.h"
#include "plugin/DxfErrors.h"
#include "plugin/GvzCom.h"

namespace {

struct FileTable {
  std::mutex mutex;
  std::vector<std::FILE*> files;  // slot = handle; null when free
};

FileTable& Files() {
  static FileTable* table = new FileTable;
  return *table;
}

std::FILE* FileOf(int32_t handle) {
  FileTable& t = Files();
  std::lock_guard<std::mutex> hold(t.mutex);
  if (handle < 0 || static_cast<size_t>(handle) >= t.files.size()) return nullptr;
  return t.files[static_cast<size_t>(handle)];
}

int SeekTo(std::FILE* f, long long pos, int whence) {
#if defined(_WIN32)
  return _fseeki64(f, pos, whence);
#else
  return fseeko(f, static_cast<off_t>(pos), whence);
#endif
}

long long TellOf(std::FILE* f) {
#if defined(_WIN32)
  return _ftelli64(f);
#else
  return static_cast<long long>(ftello(f));
#endif
}

// Size in bytes, capped at INT32_MAX; -1 on error.
long long SizeOf(std::FILE* f) {
  if (SeekTo(f, 0, SEEK_END) != 0) return -1;
  long long size = TellOf(f);
  if (SeekTo(f, 0, SEEK_SET) != 0) return -1;
  if (size < 0) return -1;
  return size > INT32_MAX ? INT32_MAX : size;
}

// Opens a regular file for reading, or gives null for anything else: a directory, a FIFO
// (whose open and reads would wait for a writer), a device such as /dev/zero (endless,
// and of no size). On Linux the open itself does not wait: O_NONBLOCK, dropped once the
// file is known to be regular.
std::FILE* OpenRegularFile(const char* name) {
  if (name == nullptr) return nullptr;
#if defined(_WIN32)
  std::FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return nullptr;
  struct _stat64 st;
  if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(f);
    return nullptr;
  }
  return f;
#else
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) close(fd);
  return f;
#endif
}

}  // namespace

namespace {

// The file's copy: a large file in its own mapping (platform/LargeBlocks.h).
void* AllocFileData(uint32_t size) {
  return size >= kLargeBlockBytes ? AllocLargeBlock(size) : std::malloc(size);
}

void FreeFileData(void* data, uint32_t size) {
  if (size >= kLargeBlockBytes) {
    FreeLargeBlock(data, size);
  } else {
    std::free(data);
  }
}

}  // namespace

extern "C" {

int32_t GVAPI DataFileNameSize(const char* fileName) {
  std::FILE* f = OpenRegularFile(fileName);
  if (f == nullptr) return 0;
  long long size = SizeOf(f);
  std::fclose(f);
  return size < 0 ? 0 : static_cast<int32_t>(size);
}

int32_t GVAPI DataFileReadOpen(const char* fileName) {
  std::FILE* f = OpenRegularFile(fileName);
  if (f == nullptr) return -1;
  FileTable& t = Files();
  std::lock_guard<std::mutex> hold(t.mutex);
  for (size_t i = 0; i < t.files.size(); ++i) {
    if (t.files[i] == nullptr) {
      t.files[i] = f;
      return static_cast<int32_t>(i);
    }
  }
  if (t.files.size() >= INT32_MAX) {
    std::fclose(f);
    return -1;
  }
  t.files.push_back(f);
  return static_cast<int32_t>(t.files.size() - 1);
}

int32_t GVAPI DataFileSize(int32_t handle) {
  std::FILE* f = FileOf(handle);
  if (f == nullptr) return 0;
  long long size = SizeOf(f);
  return size < 0 ? 0 : static_cast<int32_t>(size);
}

int32_t GVAPI GetVectFileType(int32_t handle) {
  std::FILE* f = FileOf(handle);
  if (f == nullptr || SeekTo(f, 0, SEEK_SET) != 0) return kVectFileUnknown;
  int32_t type = KitClassifyVectFile(f);
  SeekTo(f, 0, SEEK_SET);
  return type;
}

int32_t GVAPI ReadDataFile(int32_t handle, FileBuff* buff, int32_t size) {
  std::FILE* f = FileOf(handle);
  if (f == nullptr || buff == nullptr || size <= 0 || SeekTo(f, 0, SEEK_SET) != 0) {
    SetErrorStatus(kDxfBadFile);
    return 0;
  }
  // Exactly `size` bytes and no terminator: the line readers never read past the end,
  // so a sanitizer sees any overread.
  char* data = static_cast<char*>(AllocFileData(static_cast<uint32_t>(size)));
  if (data == nullptr) {
    SetErrorStatus(kDxfOutOfMemory);
    return 0;
  }
  if (std::fread(data, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
    FreeFileData(data, static_cast<uint32_t>(size));
    SetErrorStatus(kDxfBadFile);
    return 0;
  }
  auto* track = static_cast<KitLineTrack*>(std::malloc(sizeof(KitLineTrack)));
  if (track == nullptr) {
    FreeFileData(data, static_cast<uint32_t>(size));
    SetErrorStatus(kDxfOutOfMemory);
    return 0;
  }
  std::memset(buff, 0, sizeof *buff);
  buff->data = data;
  buff->size = static_cast<uint32_t>(size);
  KitAttachLineTrack(buff, track);
  return 1;
}

void GVAPI FreeFileBuff(FileBuff* buff) {
  if (buff == nullptr || buff->data == nullptr) return;
  KitFinishLineTrack(buff);
  std::free(reinterpret_cast<KitLineTrack*>(static_cast<uintptr_t>(buff->kitWord5)));
  FreeFileData(const_cast<char*>(buff->data), buff->size);
  buff->data = nullptr;
  buff->kitWord5 = 0;
}

void GVAPI DataFileClose(int32_t handle) {
  FileTable& t = Files();
  std::lock_guard<std::mutex> hold(t.mutex);
  if (handle < 0 || static_cast<size_t>(handle) >= t.files.size()) return;
  std::FILE*& f = t.files[static_cast<size_t>(handle)];
  if (f != nullptr) std::fclose(f);
  f = nullptr;
}

int32_t GVAPI DataFileDelete(const char* fileName) {
  if (fileName == nullptr) return 0;
  return std::remove(fileName) == 0 ? 1 : 0;
}

}  // extern "C"
