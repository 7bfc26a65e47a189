// File output for the writer: new files, and replacements committed over their targets.
// Windows uses its own file API (FlushFileBuffers, MoveFileExA with write-through); Linux
// uses POSIX calls: the replacement is made without a name (O_TMPFILE) where the file
// system allows it, so that a save cut short leaves nothing behind, and is linked into its
// folder and renamed over the target (one step) only when its data are on the disk, the
// folder flushed after. On Linux every operation passes a fault-injection point, so that
// tests can make any one fail.
#include "platform/TextFile.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>

#if defined(_WIN32)
#include "platform/GlobalMemory.h"  // windows.h
#endif

namespace {

// The system's error code of this thread's last failed file operation, for hosts that say
// why a save failed (TextFileLastError); each create starts afresh.
thread_local int32_t tLastError = 0;

void NoteError(int32_t code) { tLastError = code; }

// A replacement's name says what it is and stays unique: the target's name, the program's
// and six base-36 digits, "plan.dxf.GvzDxf-k3x9a2.tmp", so that one left behind by a save
// cut short (a crash, a power loss) tells a user which file it belongs to and what made it,
// and no program takes it for a drawing. The target's name is shortened (at a character's
// edge) where the whole would be longer than a name or a path may be; where even the
// program's part leaves no room, the name is a point and digits as long as the target's.
constexpr char kProgramPart[] = ".GvzDxf-";
constexpr size_t kUniqueDigits = 6;
constexpr char kEnding[] = ".tmp";
constexpr size_t kDecoration = sizeof kProgramPart - 1 + kUniqueDigits + sizeof kEnding - 1;
constexpr size_t kMaxNameLength = 255;  // of one name in a folder, on both systems
// Names tried before giving up: enough that only a folder full of them stops a save.
constexpr uint32_t kMaxAttempts = 1u << 20;

#if defined(_WIN32)
constexpr size_t kMaxPathLength = 259;  // MAX_PATH less the terminating NUL
#else
constexpr size_t kMaxPathLength = 4095;  // PATH_MAX less the terminating NUL
#endif

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Length of the folder part of `path`, with its last separator.
size_t FolderLength(const std::string& path) {
  size_t n = path.size();
  while (n > 0 && !IsSeparator(path[n - 1])) --n;
  return n;
}

// A start for this call's names that differs between processes, threads and calls.
uint64_t NameSeed(uint64_t process) {
  static std::atomic<uint64_t> calls{0};
  uint64_t x = process * 0x9E3779B97F4A7C15ull ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (calls.fetch_add(1) + 1) * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 29);
}

// The longest start of `name`, at most `limit` bytes, that ends at a character's edge.
size_t CharacterEdge(const std::string& name, size_t limit) {
  if (limit >= name.size()) return name.size();
#if defined(_WIN32)
  // Names are in the ANSI code page, where a lead byte and its trail byte go together.
  size_t edge = 0;
  while (edge < limit) {
    size_t step = IsDBCSLeadByte(static_cast<BYTE>(name[edge])) ? 2 : 1;
    if (edge + step > limit) break;
    edge += step;
  }
  return edge;
#else
  // Names are UTF-8 by convention: no cut before a continuation byte.
  while (limit > 0 && (static_cast<unsigned char>(name[limit]) & 0xC0) == 0x80) --limit;
  return limit;
#endif
}

// The names of a target's replacements in its folder: attempt k gives the k-th.
class ReplacementNames {
 public:
  // `target` is the path of the file itself, links followed.
  ReplacementNames(const std::string& target, uint64_t seed)
      : folder_(target.substr(0, FolderLength(target))),
        own_(target.substr(folder_.size())),
        seed_(seed) {
    size_t room = kMaxPathLength > folder_.size() ? kMaxPathLength - folder_.size() : 0;
    if (room > kMaxNameLength) room = kMaxNameLength;
    described_ = room >= kDecoration;
    if (described_) {
      stem_ = own_.substr(0, CharacterEdge(own_, room - kDecoration));
      digits_ = kUniqueDigits;
    } else {
      digits_ = own_.size();  // the target's path fits, so one as long as its name does
    }
  }

  // How many distinct names there are, up to kMaxAttempts.
  uint32_t count() const {
    uint64_t n = 1;
    for (size_t i = FirstDigit(); i < digits_ && n < kMaxAttempts; ++i) n *= 36;
    return n < kMaxAttempts ? static_cast<uint32_t>(n) : kMaxAttempts;
  }

  // The path of attempt k; empty when that would be the target's own name.
  std::string Path(uint32_t k) const {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string digits(digits_, '.');
    uint64_t v = seed_ + k;
    for (size_t i = FirstDigit(); i < digits_; ++i) {
      digits[i] = kDigits[v % 36];
      v /= 36;
    }
    std::string name = described_ ? stem_ + kProgramPart + digits + kEnding : digits;
    return name == own_ ? std::string() : folder_ + name;
  }

 private:
  // A short name starts with a point.
  size_t FirstDigit() const { return !described_ && digits_ > 1 ? 1 : 0; }

  std::string folder_;
  std::string own_;
  std::string stem_;
  size_t digits_ = 0;
  bool described_ = false;
  uint64_t seed_;
};

}  // namespace

#if defined(_WIN32)

struct GvzTextFile {
  HANDLE handle;
  std::string replacement;  // empty for TextFileCreate
  std::string target;
};

namespace {

// The file a path names, through any symbolic link or junction.
std::string FinalPath(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  char buffer[MAX_PATH + 8];
  DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= sizeof buffer) return path;
  std::string result(buffer, n);
  if (result.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + result.substr(8);
  if (result.compare(0, 4, "\\\\?\\") == 0) return result.substr(4);
  return result;
}

// Whether the existing target may be replaced: a regular file, not read-only, not open in
// another process without sharing, with one name only.
bool MayReplace(const std::string& target, DWORD* attributes) {
  *attributes = GetFileAttributesA(target.c_str());
  if (*attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    *attributes = FILE_ATTRIBUTE_NORMAL;
    if (error == ERROR_FILE_NOT_FOUND) return true;  // a new file
    NoteError(static_cast<int32_t>(error));
    return false;
  }
  if ((*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {  // in use, or not ours to write
    NoteError(static_cast<int32_t>(GetLastError()));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool single = GetFileInformationByHandle(h, &info) && info.nNumberOfLinks <= 1;
  CloseHandle(h);
  return single;
}

}  // namespace

extern "C" {

GvzTextFile* GVAPI TextFileCreate(const char* path) {
  NoteError(0);
  if (path == nullptr) return nullptr;
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    NoteError(static_cast<int32_t>(GetLastError()));
    return nullptr;
  }
  auto* file = new (std::nothrow) GvzTextFile{h, {}, {}};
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
    if (!WriteFile(file->handle, next, size, &written, nullptr) || written == 0) {
      NoteError(static_cast<int32_t>(GetLastError()));
      return 0;
    }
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

GvzTextFile* GVAPI TextFileCreateReplacement(const char* target) {
  NoteError(0);
  if (target == nullptr || target[0] == '\0') return nullptr;
  try {
    std::string named = FinalPath(target);
    DWORD attributes = 0;
    if (!MayReplace(named, &attributes)) return nullptr;
    // The new file keeps the target's hidden, system and archive attributes.
    attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    ReplacementNames names(named,
                           NameSeed(GetCurrentProcessId() * 0x10000ull + GetCurrentThreadId()));
    for (uint32_t k = 0; k < names.count(); ++k) {
      std::string path = names.Path(k);
      if (path.empty()) continue;
      HANDLE h =
          CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
      if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        NoteError(static_cast<int32_t>(error));
        return nullptr;
      }
      auto* file = new (std::nothrow) GvzTextFile{h, {}, {}};
      if (file == nullptr) {
        CloseHandle(h);
        DeleteFileA(path.c_str());
        return nullptr;
      }
      try {
        file->replacement = path;
        file->target = named;
      } catch (...) {
        TextFileDiscard(file);
        DeleteFileA(path.c_str());
        return nullptr;
      }
      return file;
    }
  } catch (...) {
  }
  return nullptr;
}

int32_t GVAPI TextFileCommit(GvzTextFile* file) {
  if (file == nullptr) return 0;
  bool ok = FlushFileBuffers(file->handle) != 0;
  if (!ok) NoteError(static_cast<int32_t>(GetLastError()));
  if (CloseHandle(file->handle) == 0 && ok) {
    NoteError(static_cast<int32_t>(GetLastError()));
    ok = false;
  }
  if (ok && MoveFileExA(file->replacement.c_str(), file->target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    NoteError(static_cast<int32_t>(GetLastError()));
    ok = false;
  }
  if (!ok) DeleteFileA(file->replacement.c_str());
  delete file;
  return ok ? 1 : 0;
}

void GVAPI TextFileDiscard(GvzTextFile* file) {
  if (file == nullptr) return;
  CloseHandle(file->handle);
  if (!file->replacement.empty()) DeleteFileA(file->replacement.c_str());
  delete file;
}

int32_t GVAPI TextFileLastError(void) { return tLastError; }

}  // extern "C"

#else  // Linux

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <mutex>

#include "platform/FaultCountdown.h"
#include "platform/TextFileTestSeams.h"

struct GvzTextFile {
  int fd;
  std::string replacement;  // its path; empty for TextFileCreate and while it has no name
  std::string target;
  bool unnamed;  // made without a name, to be linked into the target's folder on commit
};

namespace {

struct Seams {
  std::mutex mutex;
  GvzTextFileStats stats{};
  FaultCountdown fault;
  std::string lastReplacement;
  bool namedOnly = false;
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

void Count(int32_t GvzTextFileStats::*counter, int32_t delta) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  s.stats.*counter += delta;
}

void NoteReplacement(const std::string& path) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  try {
    s.lastReplacement = path;
  } catch (...) {
    s.lastReplacement.clear();
  }
}

bool NamedOnly() {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  return s.namedOnly;
}

// The file a path names: every symbolic link on the way to it followed (a relative link
// from the folder that holds it). The named file need not exist. False after too many
// links (a loop).
bool FinalPath(const char* path, std::string* named) {
  std::string p = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *named = p;
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(p.c_str(), &link[0], link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size()) {
      NoteError(n < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    link.resize(static_cast<size_t>(n));
    p = link[0] == '/' ? link : p.substr(0, FolderLength(p)) + link;
  }
  NoteError(ELOOP);
  return false;
}

// Whether the target may be replaced; *existing tells whether it is there, with its
// status in *st. A target is refused when it is not a regular file, when no one may
// write it (mode without any write bit, as for root too) or this process may not, or
// when it has other hard links.
bool MayReplace(const std::string& target, struct stat* st, bool* existing) {
  if (stat(target.c_str(), st) != 0) {
    *existing = false;
    if (errno == ENOENT) return true;
    NoteError(errno);
    return false;
  }
  *existing = true;
  if (!S_ISREG(st->st_mode) || (st->st_mode & 0222) == 0 || st->st_nlink > 1) return false;
  if (access(target.c_str(), W_OK) != 0) {
    NoteError(errno);
    return false;
  }
  return true;
}

// Gives the new file the target's owner and group where this process may, then its mode
// (after the owner, since a change of owner clears the set-id bits).
void TakeIdentity(int fd, const struct stat& st) {
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    static_cast<void>(fchown(fd, static_cast<uid_t>(-1), st.st_gid));
  }
  static_cast<void>(fchmod(fd, st.st_mode & 07777));
}

std::string FolderOf(const std::string& path) {
  std::string folder = path.substr(0, FolderLength(path));
  return folder.empty() ? "." : folder;
}

// The path through which an open file can be linked into a folder.
struct ProcFdPath {
  char text[32];
  explicit ProcFdPath(int fd) {
    static const char kPrefix[] = "/proc/self/fd/";
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    char* end = std::to_chars(text + sizeof kPrefix - 1, text + sizeof text - 1, fd).ptr;
    *end = '\0';
  }
};

// A file without a name in the target's folder, which a commit can link there; -1 where
// the file system has no such files, or where it could not be linked later (no /proc).
int OpenUnnamed(const std::string& target, mode_t mode) {
  if (NamedOnly()) return -1;
  int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (stat(ProcFdPath(fd).text, &st) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A new file of a free name among `names`, -1 when none can be made.
int OpenNamed(const ReplacementNames& names, mode_t mode, std::string* path) {
  for (uint32_t k = 0; k < names.count(); ++k) {
    *path = names.Path(k);
    if (path->empty()) continue;
    int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Links an unnamed replacement into its folder under a free name, which it keeps in
// file->replacement; a process that may not link through /proc may still through the
// descriptor itself.
bool GiveName(GvzTextFile* file) {
  if (CountAndFault(kGvzFileReplace, &GvzTextFileStats::links)) return false;
  ReplacementNames names(file->target, NameSeed(static_cast<uint64_t>(getpid())));
  const ProcFdPath proc(file->fd);
  for (uint32_t k = 0; k < names.count(); ++k) {
    std::string path = names.Path(k);
    if (path.empty()) continue;
    int linked = linkat(AT_FDCWD, proc.text, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) {
      linked = linkat(file->fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    }
    if (linked == 0) {
      file->replacement = path;
      NoteReplacement(path);
      return true;
    }
    if (errno != EEXIST) {
      NoteError(errno);
      return false;
    }
  }
  return false;
}

// Flushes the folder's entries (the move) to the disk; a file system that cannot is not
// an error, since the move itself has happened.
void SyncFolder(const std::string& target) {
  Count(&GvzTextFileStats::folderSyncs, 1);
  int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static_cast<void>(fsync(fd));
  close(fd);
}

GvzTextFile* CreateReplacement(const char* target) {
  std::string named;
  if (!FinalPath(target, &named)) return nullptr;
  struct stat st;
  bool existing = false;
  if (!MayReplace(named, &st, &existing)) return nullptr;
  // Private until it has the target's identity; a new target gets what the umask gives.
  const mode_t mode = existing ? 0600 : 0666;
  std::string path;
  int fd = OpenUnnamed(named, mode);
  if (fd < 0) {
    fd = OpenNamed(ReplacementNames(named, NameSeed(static_cast<uint64_t>(getpid()))), mode, &path);
    if (fd < 0) {
      NoteError(errno);
      return nullptr;
    }
  }
  if (existing) TakeIdentity(fd, st);
  auto* file = new (std::nothrow) GvzTextFile{fd, {}, {}, path.empty()};
  if (file == nullptr) {
    close(fd);
    if (!path.empty()) unlink(path.c_str());
    return nullptr;
  }
  Count(&GvzTextFileStats::openFiles, 1);
  try {
    file->replacement = path;
    file->target = named;
  } catch (...) {
    file->replacement.clear();
    TextFileDiscard(file);
    if (!path.empty()) unlink(path.c_str());
    return nullptr;
  }
  if (!path.empty()) NoteReplacement(path);
  return file;
}

}  // namespace

extern "C" {

GvzTextFile* GVAPI TextFileCreate(const char* path) {
  NoteError(0);
  if (path == nullptr) return nullptr;
  if (CountAndFault(kGvzFileCreate, &GvzTextFileStats::creates)) return nullptr;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    NoteError(errno);
    return nullptr;
  }
  auto* file = new (std::nothrow) GvzTextFile{fd, {}, {}, false};
  if (file == nullptr) {
    close(fd);
    unlink(path);
    return nullptr;
  }
  Count(&GvzTextFileStats::openFiles, 1);
  return file;
}

int32_t GVAPI TextFileWrite(GvzTextFile* file, const void* data, uint32_t size) {
  if (file == nullptr || (data == nullptr && size > 0)) return 0;
  if (CountAndFault(kGvzFileWrite, &GvzTextFileStats::writes)) return 0;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(file->fd, next, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteError(n < 0 ? errno : ENOSPC);  // a write that takes nothing: no room
      return 0;
    }
    next += n;
    size -= static_cast<uint32_t>(n);
  }
  return 1;
}

int32_t GVAPI TextFileClose(GvzTextFile* file) {
  if (file == nullptr) return 0;
  bool fault = CountAndFault(kGvzFileClose, &GvzTextFileStats::closes);
  Count(&GvzTextFileStats::openFiles, -1);
  // close is not retried on EINTR: the descriptor is released either way.
  int closed = close(file->fd);
  delete file;
  return closed == 0 && !fault ? 1 : 0;
}

GvzTextFile* GVAPI TextFileCreateReplacement(const char* target) {
  NoteError(0);
  if (target == nullptr || target[0] == '\0') return nullptr;
  if (CountAndFault(kGvzFileCreate, &GvzTextFileStats::creates)) return nullptr;
  try {
    return CreateReplacement(target);
  } catch (...) {  // out of memory for a path
    return nullptr;
  }
}

// The data reach the disk before the file gets a name, the name before the close, and the
// move over the target is flushed with the folder.
int32_t GVAPI TextFileCommit(GvzTextFile* file) {
  if (file == nullptr) return 0;
  bool ok = !CountAndFault(kGvzFileSync, &GvzTextFileStats::syncs);
  while (ok && fsync(file->fd) != 0) {
    if (errno != EINTR) {
      NoteError(errno);
      ok = false;
    }
  }
  if (ok && file->unnamed) {
    try {
      ok = GiveName(file);
    } catch (...) {  // out of memory for a path
      ok = false;
    }
  }
  bool closeFault = CountAndFault(kGvzFileClose, &GvzTextFileStats::closes);
  Count(&GvzTextFileStats::openFiles, -1);
  if (close(file->fd) != 0) {
    if (ok) NoteError(errno);
    ok = false;
  }
  ok = !closeFault && ok;
  if (ok) {
    ok = !CountAndFault(kGvzFileReplace, &GvzTextFileStats::replaces);
    if (ok && rename(file->replacement.c_str(), file->target.c_str()) != 0) {
      NoteError(errno);
      ok = false;
    }
  }
  if (ok) {
    SyncFolder(file->target);
  } else if (!file->replacement.empty()) {
    unlink(file->replacement.c_str());
  }
  delete file;
  return ok ? 1 : 0;
}

// An unnamed replacement vanishes with its descriptor.
void GVAPI TextFileDiscard(GvzTextFile* file) {
  if (file == nullptr) return;
  Count(&GvzTextFileStats::openFiles, -1);
  close(file->fd);
  if (!file->replacement.empty()) unlink(file->replacement.c_str());
  delete file;
}

int32_t GVAPI TextFileLastError(void) { return tLastError; }

GvzTextFileStats GVAPI GvzTextFileGetStats(void) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  return s.stats;
}

void GVAPI GvzTextFileResetStats(void) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  GvzTextFileStats fresh{};
  fresh.openFiles = s.stats.openFiles;
  s.stats = fresh;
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

void GVAPI GvzTextFileNamedOnly(int32_t on) {
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  s.namedOnly = on != 0;
}

void GVAPI GvzTextFileLastReplacement(char* path, uint32_t size) {
  if (path == nullptr || size == 0) return;
  Seams& s = TheSeams();
  std::lock_guard<std::mutex> hold(s.mutex);
  size_t n = s.lastReplacement.size() < size - 1 ? s.lastReplacement.size() : size - 1;
  std::memcpy(path, s.lastReplacement.data(), n);
  path[n] = '\0';
}

}  // extern "C"

#endif
