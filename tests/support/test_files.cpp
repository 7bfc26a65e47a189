/*
 * Turns DXF text held in a test into what the reader takes: a temporary file, a buffer over
 * memory, or a buffer filled through the kit's file calls. ReadDrawing joins these steps, loading
 * the text into a KitBuff, choosing the binary reader if needed, and running the sections in order
 * on one shared read state. The holder types release what they took in their destructors, so a
 * test can end early.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "plugin/DxfMemory.h"
#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

std::string Dxf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

std::string TempPath(const std::string& suffix) {
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The process id keeps parallel test binaries apart, the
  // counter the calls within one.
  std::string base = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  return base + "/gvzdxf-test-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + suffix;
}

TempFile::TempFile(const std::string& contents, const std::string& suffix)
    : path_(TempPath(suffix)) {
  std::ofstream out(path_, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

MovableBlocksTaken::MovableBlocksTaken() {
  // One-byte blocks are taken until GlobalAlloc gives null, so a test starts with none left to
  // allocate.
  for (HGLOBAL h; (h = GlobalAlloc(kDxfMemFlags, 1)) != nullptr;) held_.push_back(h);
}

MovableBlocksTaken::~MovableBlocksTaken() {
  for (HGLOBAL h : held_) GlobalFree(h);
}

FileBuff MemoryBuff(const std::string& text) {
  FileBuff b;
  std::memset(&b, 0, sizeof b);
  // Points into `text` without copying, so the string must outlive the buffer.
  b.data = text.data();
  b.size = static_cast<uint32_t>(text.size());
  return b;
}

KitBuff::KitBuff(const std::string& text) : file_(text) {
  std::memset(&buff_, 0, sizeof buff_);
  if (text.empty()) return;  // nothing to read: FreeFileBuff passes over it
  int32_t handle = DataFileReadOpen(file_.path());
  if (handle == -1) return;
  (void)ReadDataFile(handle, &buff_, DataFileSize(handle));
  DataFileClose(handle);
}

KitBuff::~KitBuff() { FreeFileBuff(&buff_); }

int32_t KitBuff::StopLine() {
  // Ends the buffer's use: the line is asked for after the free, and nothing can be read from it
  // afterwards.
  FreeFileBuff(&buff_);
  return GetLastLineNumber();
}

int32_t KitBuff::StopOffset() {
  FreeFileBuff(&buff_);
  return GetLastDataOffset();
}

StateHolder::StateHolder()
    : state_(static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)))) {
  // The extents start inside out, maximum below minimum, so any ordinary point lies beyond both.
  state_->extMax.x = state_->extMax.y = -2147483648.0;
  state_->extMin.x = state_->extMin.y = 2147483647.0;
}

StateHolder::~StateHolder() { ReleaseReadState(state_, built_); }

namespace {
int32_t GVAPI RecordProgress(GvzProgress* self, int32_t current, int32_t total, int32_t first,
                             int32_t last) {
  // The cast needs `base` to be the first member of RecordingProgress.
  auto* r = reinterpret_cast<RecordingProgress*>(self);
  ++r->calls;
  r->lastCurrent = current;
  r->lastTotal = total;
  r->lastFirst = first;
  r->lastLast = last;
  // With stopAt 3, calls 1 and 2 return 1 and the third returns 0; a stopAt of 0 never stops.
  return (r->stopAt != 0 && r->calls >= r->stopAt) ? 0 : 1;
}
}  // namespace

RecordingProgress::RecordingProgress() { base.report = RecordProgress; }

namespace {

int ReadSections(DxfReadState* state, FileBuff* b) {
  struct Section {
    const char* name;
    int (*read)(DxfReadState*, FileBuff*);
  };
  const Section sections[] = {
      {"HEADER", ReadHeaderSection}, {"TABLES", ReadTablesSection}, {"BLOCKS", ReadBlocksSection}};
  for (const Section& section : sections) {
    // An absent section is skipped; one that is found but fails ends the reading.
    if (FindOptionalSection(state, section.name, b) && !section.read(state, b)) return 0;
  }
  RecordingProgress progress;
  SetErrorStatus(0);
  if (!FindSection(state, "ENTITIES", b)) return 0;
  return ReadEntitiesSection(state, b, progress.handle());
}

}  // namespace

int ReadDrawing(DxfReadState* state, const std::string& text, int32_t* stopLine) {
  KitBuff b(text);
  // The form must be set before the first group is read; text under 18 characters never matches.
  if (text.compare(0, 18, "AutoCAD Binary DXF") == 0) {
    state->groupForm = TellBinaryForm(b.get());
    SelectGroupReader(state);
  }
  int result = ReadSections(state, b.get());
  int32_t line = b.StopLine();
  if (stopLine != nullptr) *stopLine = line;
  return result;
}
