// Helpers shared by the test suites.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

// DXF text from lines: Dxf({"0", "SECTION", "2", "ENTITIES"}) joins them with "\n".
std::string Dxf(std::initializer_list<const char*> lines);

// Whether p lies inside the polygon (its last point joined to its first) by the even-odd
// rule.
inline bool InsideEvenOdd(const std::vector<Pnt2d>& polygon, Pnt2d p) {
  bool inside = false;
  for (size_t k = 0, j = polygon.size() - 1; k < polygon.size(); j = k++) {
    const Pnt2d& a = polygon[k];
    const Pnt2d& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
      inside = !inside;
    }
  }
  return inside;
}

// A file in the test's temporary directory, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& contents, const std::string& suffix = ".dxf");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// A unique path in the temporary directory (nothing is created).
std::string TempPath(const std::string& suffix);

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Takes every movable block that the process may still get and gives them back when it
// goes: what runs meanwhile meets a platform that refuses movable memory.
class MovableBlocksTaken {
 public:
  MovableBlocksTaken();
  ~MovableBlocksTaken();
  MovableBlocksTaken(const MovableBlocksTaken&) = delete;
  MovableBlocksTaken& operator=(const MovableBlocksTaken&) = delete;
  size_t count() const { return held_.size(); }

 private:
  std::vector<HGLOBAL> held_;
};

// A FileBuff that reads `text` in place (the string must outlive it).
FileBuff MemoryBuff(const std::string& text);

// `text` read into a FileBuff by the kit from a file, as a load reads its drawing, so that
// the kit follows the lines read: StopLine() frees the buffer and gives the line where
// reading stopped (GetLastLineNumber); StopOffset() the byte offset in a binary drawing
// (GetLastDataOffset).
class KitBuff {
 public:
  explicit KitBuff(const std::string& text);
  ~KitBuff();
  KitBuff(const KitBuff&) = delete;
  KitBuff& operator=(const KitBuff&) = delete;
  FileBuff* get() { return &buff_; }
  int32_t StopLine();
  int32_t StopOffset();

 private:
  TempFile file_;
  FileBuff buff_;
};

// A load's state as LoadDxfFile makes it (locked global memory, fresh extents), released
// with ReleaseReadState when the holder goes.
class StateHolder {
 public:
  StateHolder();
  ~StateHolder();
  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;
  DxfReadState* get() const { return state_; }
  DxfReadState* operator->() const { return state_; }
  void set_built(int built) { built_ = built; }

 private:
  DxfReadState* state_;
  int built_ = 0;
};

// Reads a whole drawing into the state as a load does, without building an image: the
// HEADER, TABLES and BLOCKS sections that are there, then ENTITIES, in the drawing's form
// (text or binary). 1, or 0 after a code; *stopLine (when given) is the line where
// reading stopped.
int ReadDrawing(DxfReadState* state, const std::string& text, int32_t* stopLine = nullptr);

// A progress object that records its calls and stops (returns 0) at call `stopAt`
// (1-based; 0 never stops).
struct RecordingProgress {
  GvzProgress base;
  int32_t calls = 0;
  int32_t stopAt = 0;
  int32_t lastCurrent = -1, lastTotal = -1, lastFirst = -1, lastLast = -1;
  RecordingProgress();
  uint32_t handle() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }
};
