// GvzTestSeams.dll: the Linux test seams of global memory and file output, for the shipped
// Windows DLLs. GvzHooksInstall rewrites the import address tables of GvzCom.dll and
// GvzDxf.dll so that their calls of kernel32's global memory and file functions, and of
// the C runtime's heap, reach the wrappers below; each wrapper counts, may fail (the n-th
// operation of an armed kind fails once, the way platform/FaultCountdown.h does on Linux)
// and otherwise calls the real function. The counts follow what is live: blocks, their
// locks and bytes, open file handles, heap blocks. The kit's reads of a drawing (the C
// runtime's stdio) can fail too.
#include "tests/host/ImportHooks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/FaultCountdown.h"
#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"

namespace {

struct BlockInfo {
  bool movable;
  SIZE_T bytes;
  int32_t locks;
};

struct Hooks {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, BlockInfo> blocks;
  int64_t liveBytes = 0;
  int32_t liveLocks = 0;
  int32_t movable = 0;
  FaultCountdown memoryFault;
  // An injected allocation fault is an out-of-memory: when it refused a movable block, the
  // fixed block asked for right after it is refused too.
  bool refuseFixedRetry = false;

  // Open file handles; true for those opened to query an existing file, not to write one.
  std::unordered_map<HANDLE, bool> files;
  GvzTextFileStats fileStats{};
  FaultCountdown fileFault;

  std::unordered_set<void*> heap;
};

// Never destroyed: the hooked DLLs may call in while the process exits.
Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;
  return *hooks;
}

using Lock = std::lock_guard<std::mutex>;

// The real functions, from the modules that the hooked DLLs import them from.
struct Real {
  decltype(&GlobalAlloc) globalAlloc;
  decltype(&GlobalReAlloc) globalReAlloc;
  decltype(&GlobalLock) globalLock;
  decltype(&GlobalUnlock) globalUnlock;
  decltype(&GlobalFree) globalFree;
  decltype(&CreateFileA) createFile;
  decltype(&WriteFile) writeFile;
  decltype(&FlushFileBuffers) flushFileBuffers;
  decltype(&CloseHandle) closeHandle;
  decltype(&MoveFileExA) moveFileEx;
  decltype(&GetFileAttributesA) getFileAttributes;
  decltype(&GetFileInformationByHandle) getFileInformation;
  decltype(&GetFinalPathNameByHandleA) getFinalPathName;
  void* (*malloc)(size_t);
  void* (*calloc)(size_t, size_t);
  void* (*realloc)(void*, size_t);
  void (*free)(void*);
  char* (*strdup)(const char*);
  FILE* (*fopen)(const char*, const char*);
  int (*fstat64)(int, struct _stat64*);
  int (*fgetpos)(FILE*, fpos_t*);
  int (*fsetpos)(FILE*, const fpos_t*);
  int (*getc)(FILE*);
  size_t (*fread)(void*, size_t, size_t, FILE*);
};
Real gReal;

template <typename F>
void Resolve(F* slot, HMODULE module, const char* name) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool ResolveReal() {
  HMODULE k = GetModuleHandleA("kernel32.dll");
  HMODULE c = GetModuleHandleA("msvcrt.dll");
  if (k == nullptr || c == nullptr) return false;
  Resolve(&gReal.globalAlloc, k, "GlobalAlloc");
  Resolve(&gReal.globalReAlloc, k, "GlobalReAlloc");
  Resolve(&gReal.globalLock, k, "GlobalLock");
  Resolve(&gReal.globalUnlock, k, "GlobalUnlock");
  Resolve(&gReal.globalFree, k, "GlobalFree");
  Resolve(&gReal.createFile, k, "CreateFileA");
  Resolve(&gReal.writeFile, k, "WriteFile");
  Resolve(&gReal.flushFileBuffers, k, "FlushFileBuffers");
  Resolve(&gReal.closeHandle, k, "CloseHandle");
  Resolve(&gReal.moveFileEx, k, "MoveFileExA");
  Resolve(&gReal.getFileAttributes, k, "GetFileAttributesA");
  Resolve(&gReal.getFileInformation, k, "GetFileInformationByHandle");
  Resolve(&gReal.getFinalPathName, k, "GetFinalPathNameByHandleA");
  Resolve(&gReal.malloc, c, "malloc");
  Resolve(&gReal.calloc, c, "calloc");
  Resolve(&gReal.realloc, c, "realloc");
  Resolve(&gReal.free, c, "free");
  Resolve(&gReal.strdup, c, "_strdup");
  Resolve(&gReal.fopen, c, "fopen");
  Resolve(&gReal.fstat64, c, "_fstat64");
  Resolve(&gReal.fgetpos, c, "fgetpos");
  Resolve(&gReal.fsetpos, c, "fsetpos");
  Resolve(&gReal.getc, c, "getc");
  Resolve(&gReal.fread, c, "fread");
  return gReal.globalAlloc && gReal.globalReAlloc && gReal.globalLock && gReal.globalUnlock &&
         gReal.globalFree && gReal.createFile && gReal.writeFile && gReal.flushFileBuffers &&
         gReal.closeHandle && gReal.moveFileEx && gReal.getFileAttributes &&
         gReal.getFileInformation && gReal.getFinalPathName && gReal.malloc && gReal.calloc &&
         gReal.realloc && gReal.free && gReal.strdup && gReal.fopen && gReal.fstat64 &&
         gReal.fgetpos && gReal.fsetpos && gReal.getc && gReal.fread;
}

// ---- global memory

bool MemoryFaultNow(Hooks& h, uint32_t op) { return h.memoryFault.Fires(op); }

HGLOBAL WINAPI HookGlobalAlloc(UINT flags, SIZE_T bytes) {
  Hooks& h = TheHooks();
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  {
    Lock hold(h.mutex);
    bool retry = h.refuseFixedRetry;
    h.refuseFixedRetry = false;
    if ((!movable && retry) || MemoryFaultNow(h, kGvzMemAlloc)) {
      if (movable) h.refuseFixedRetry = true;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  HGLOBAL block = gReal.globalAlloc(flags, bytes);
  if (block == nullptr) return nullptr;
  Lock hold(h.mutex);
  h.blocks[block] = BlockInfo{movable, bytes, 0};
  h.liveBytes += bytes;
  if (movable) ++h.movable;
  return block;
}

HGLOBAL WINAPI HookGlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  Hooks& h = TheHooks();
  // Held across the call: a block that moves must not meet another thread's new block of
  // its old handle in the table.
  Lock hold(h.mutex);
  if (MemoryFaultNow(h, kGvzMemReAlloc)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  HGLOBAL moved = gReal.globalReAlloc(mem, bytes, flags);
  if (moved == nullptr) return nullptr;
  auto found = h.blocks.find(mem);
  if (found != h.blocks.end()) {
    BlockInfo info = found->second;
    h.liveBytes += static_cast<int64_t>(bytes) - static_cast<int64_t>(info.bytes);
    info.bytes = bytes;
    h.blocks.erase(found);
    h.blocks[moved] = info;
  }
  return moved;
}

void* WINAPI HookGlobalLock(HGLOBAL mem) {
  Hooks& h = TheHooks();
  {
    Lock hold(h.mutex);
    auto found = h.blocks.find(mem);
    // A fixed block is never locked and never refused, as on Linux.
    if (found != h.blocks.end() && found->second.movable && MemoryFaultNow(h, kGvzMemLock)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  void* data = gReal.globalLock(mem);
  if (data == nullptr) return nullptr;
  Lock hold(h.mutex);
  auto found = h.blocks.find(mem);
  if (found != h.blocks.end() && found->second.movable) {
    ++found->second.locks;
    ++h.liveLocks;
  }
  return data;
}

BOOL WINAPI HookGlobalUnlock(HGLOBAL mem) {
  Hooks& h = TheHooks();
  {
    Lock hold(h.mutex);
    auto found = h.blocks.find(mem);
    if (found != h.blocks.end() && found->second.movable && found->second.locks > 0) {
      --found->second.locks;
      --h.liveLocks;
    }
  }
  return gReal.globalUnlock(mem);
}

HGLOBAL WINAPI HookGlobalFree(HGLOBAL mem) {
  Hooks& h = TheHooks();
  {
    // Out of the table before the block goes, so that a new block of the same handle on
    // another thread is not taken for it.
    Lock hold(h.mutex);
    auto found = h.blocks.find(mem);
    if (found != h.blocks.end()) {
      h.liveBytes -= static_cast<int64_t>(found->second.bytes);
      h.liveLocks -= found->second.locks;
      if (found->second.movable) --h.movable;
      h.blocks.erase(found);
    }
  }
  return gReal.globalFree(mem);
}

// ---- file output

// Counts one file operation; true when it is the armed fault.
bool FileFaultNow(uint32_t op, int32_t GvzTextFileStats::*counter) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  if (counter != nullptr) ++(h.fileStats.*counter);
  return h.fileFault.Fires(op);
}

bool IsFile(HANDLE handle) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return h.files.count(handle) != 0;
}

// A file created for writing is a create of the Linux seams; an existing file opened (to
// learn what it is) is a query, and so is its close.
HANDLE WINAPI HookCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                              DWORD disposition, DWORD flags, HANDLE templ) {
  bool query = disposition == OPEN_EXISTING;
  if (query ? FileFaultNow(kGvzFileQuery, nullptr)
            : FileFaultNow(kGvzFileCreate, &GvzTextFileStats::creates)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = gReal.createFile(path, access, share, sa, disposition, flags, templ);
  if (file != INVALID_HANDLE_VALUE) {
    Hooks& h = TheHooks();
    Lock hold(h.mutex);
    h.files[file] = query;
    ++h.fileStats.openFiles;
  }
  return file;
}

BOOL WINAPI HookWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                          LPOVERLAPPED overlapped) {
  if (IsFile(file) && FileFaultNow(kGvzFileWrite, &GvzTextFileStats::writes)) {
    if (written != nullptr) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return gReal.writeFile(file, data, size, written, overlapped);
}

BOOL WINAPI HookFlushFileBuffers(HANDLE file) {
  if (IsFile(file) && FileFaultNow(kGvzFileSync, &GvzTextFileStats::syncs)) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return gReal.flushFileBuffers(file);
}

// A file handle is closed either way; the fault is an error reported by the close.
BOOL WINAPI HookCloseHandle(HANDLE handle) {
  bool file = false;
  bool query = false;
  {
    Hooks& h = TheHooks();
    Lock hold(h.mutex);
    auto found = h.files.find(handle);
    if (found != h.files.end()) {
      file = true;
      query = found->second;
      h.files.erase(found);
      --h.fileStats.openFiles;
    }
  }
  bool fault = file && (query ? FileFaultNow(kGvzFileQuery, nullptr)
                              : FileFaultNow(kGvzFileClose, &GvzTextFileStats::closes));
  BOOL closed = gReal.closeHandle(handle);
  if (fault) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return closed;
}

BOOL WINAPI HookMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (FileFaultNow(kGvzFileReplace, &GvzTextFileStats::replaces)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gReal.moveFileEx(from, to, flags);
}

DWORD WINAPI HookGetFileAttributesA(LPCSTR path) {
  if (FileFaultNow(kGvzFileQuery, nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_FILE_ATTRIBUTES;
  }
  return gReal.getFileAttributes(path);
}

BOOL WINAPI HookGetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  if (FileFaultNow(kGvzFileQuery, nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gReal.getFileInformation(file, info);
}

DWORD WINAPI HookGetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags) {
  if (FileFaultNow(kGvzFileQuery, nullptr)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return gReal.getFinalPathName(file, path, size, flags);
}

// ---- the kit's reads of a drawing through the C runtime

FILE* __cdecl HookFopen(const char* path, const char* mode) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EACCES;
    return nullptr;
  }
  return gReal.fopen(path, mode);
}

int __cdecl HookFstat64(int fd, struct _stat64* st) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EIO;
    return -1;
  }
  return gReal.fstat64(fd, st);
}

int __cdecl HookFgetpos(FILE* f, fpos_t* pos) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EIO;
    return -1;
  }
  return gReal.fgetpos(f, pos);
}

int __cdecl HookFsetpos(FILE* f, const fpos_t* pos) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EIO;
    return -1;
  }
  return gReal.fsetpos(f, pos);
}

int __cdecl HookGetc(FILE* f) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EIO;
    return EOF;
  }
  return gReal.getc(f);
}

size_t __cdecl HookFread(void* data, size_t size, size_t count, FILE* f) {
  if (FileFaultNow(kGvzFileRead, nullptr)) {
    errno = EIO;
    return 0;
  }
  return gReal.fread(data, size, count, f);
}

// ---- the C runtime heap: counted, never failed

void NoteHeap(void* added, void* removed) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  if (removed != nullptr) h.heap.erase(removed);
  if (added != nullptr) h.heap.insert(added);
}

void* __cdecl HookMalloc(size_t size) {
  void* p = gReal.malloc(size);
  NoteHeap(p, nullptr);
  return p;
}

void* __cdecl HookCalloc(size_t count, size_t size) {
  void* p = gReal.calloc(count, size);
  NoteHeap(p, nullptr);
  return p;
}

char* __cdecl HookStrdup(const char* text) {
  char* p = gReal.strdup(text);
  NoteHeap(p, nullptr);
  return p;
}

void __cdecl HookFree(void* p) {
  if (p != nullptr) NoteHeap(nullptr, p);
  gReal.free(p);
}

void* __cdecl HookRealloc(void* p, size_t size) {
  // Out of the table first, as in HookGlobalFree; put back when the block stays.
  if (p != nullptr) NoteHeap(nullptr, p);
  void* moved = gReal.realloc(p, size);
  if (moved != nullptr) {
    NoteHeap(moved, nullptr);
  } else if (p != nullptr && size != 0) {
    NoteHeap(p, nullptr);
  }
  return moved;
}

// ---- the import tables

struct Hook {
  const char* dll;
  const char* name;
  void* function;
};

template <typename F>
void* Address(F f) {
  return reinterpret_cast<void*>(f);
}

// Points the import of `hook.name` from `hook.dll` in `module` at the hook; 1 when found.
int PatchImport(HMODULE module, const Hook& hook) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return 0;
  int patched = 0;
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       desc->Name != 0; ++desc) {
    if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), hook.dll) != 0) continue;
    if (desc->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0) continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) {
        continue;
      }
      slots->u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(hook.function));
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      ++patched;
    }
  }
  return patched;
}

const Hook kHooks[] = {
    {"kernel32.dll", "GlobalAlloc", Address(HookGlobalAlloc)},
    {"kernel32.dll", "GlobalReAlloc", Address(HookGlobalReAlloc)},
    {"kernel32.dll", "GlobalLock", Address(HookGlobalLock)},
    {"kernel32.dll", "GlobalUnlock", Address(HookGlobalUnlock)},
    {"kernel32.dll", "GlobalFree", Address(HookGlobalFree)},
    {"kernel32.dll", "CreateFileA", Address(HookCreateFileA)},
    {"kernel32.dll", "WriteFile", Address(HookWriteFile)},
    {"kernel32.dll", "FlushFileBuffers", Address(HookFlushFileBuffers)},
    {"kernel32.dll", "CloseHandle", Address(HookCloseHandle)},
    {"kernel32.dll", "MoveFileExA", Address(HookMoveFileExA)},
    {"kernel32.dll", "GetFileAttributesA", Address(HookGetFileAttributesA)},
    {"kernel32.dll", "GetFileInformationByHandle", Address(HookGetFileInformationByHandle)},
    {"kernel32.dll", "GetFinalPathNameByHandleA", Address(HookGetFinalPathNameByHandleA)},
    {"msvcrt.dll", "malloc", Address(HookMalloc)},
    {"msvcrt.dll", "calloc", Address(HookCalloc)},
    {"msvcrt.dll", "realloc", Address(HookRealloc)},
    {"msvcrt.dll", "free", Address(HookFree)},
    {"msvcrt.dll", "_strdup", Address(HookStrdup)},
    {"msvcrt.dll", "fopen", Address(HookFopen)},
    {"msvcrt.dll", "_fstat64", Address(HookFstat64)},
    {"msvcrt.dll", "fgetpos", Address(HookFgetpos)},
    {"msvcrt.dll", "fsetpos", Address(HookFsetpos)},
    {"msvcrt.dll", "getc", Address(HookGetc)},
    {"msvcrt.dll", "fread", Address(HookFread)},
};

}  // namespace

extern "C" {

int32_t GVAPI GvzHooksInstall(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  if (gReal.globalAlloc == nullptr && !ResolveReal()) return 0;
  int32_t modules = 0;
  for (const char* name : {"GvzCom.dll", "GvzDxf.dll"}) {
    HMODULE module = GetModuleHandleA(name);
    if (module == nullptr) continue;
    int found = 0;
    for (const Hook& hook : kHooks) found += PatchImport(module, hook);
    if (found > 0) ++modules;
  }
  return modules;
}

int32_t GVAPI GvzHooksLiveHeapBlocks(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return static_cast<int32_t>(h.heap.size());
}

GvzMemStats GVAPI GvzMemGetStats(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return GvzMemStats{static_cast<int32_t>(h.blocks.size()), static_cast<int32_t>(h.liveBytes),
                     h.liveLocks, h.movable};
}

void GVAPI GvzMemFailNth(uint32_t opMask, int32_t n) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  h.memoryFault.Arm(opMask, n);
  h.refuseFixedRetry = false;
}

int32_t GVAPI GvzMemFaultFired(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return h.memoryFault.fired;
}

GvzTextFileStats GVAPI GvzTextFileGetStats(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return h.fileStats;
}

void GVAPI GvzTextFileResetStats(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  GvzTextFileStats fresh{};
  fresh.openFiles = h.fileStats.openFiles;
  h.fileStats = fresh;
}

void GVAPI GvzTextFileFailNth(uint32_t opMask, int32_t n) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  h.fileFault.Arm(opMask, n);
}

int32_t GVAPI GvzTextFileFaultFired(void) {
  Hooks& h = TheHooks();
  Lock hold(h.mutex);
  return h.fileFault.fired;
}

void GVAPI GvzTextFileLastReplacement(char* path, uint32_t size) {
  if (path != nullptr && size > 0) path[0] = '\0';
}

}  // extern "C"
