// Save driver: checks and locks the image, checks every value it would write, writes HEADER, TABLES and ENTITIES into a new
// file beside the target, and moves that file over the target only when all of it was
// written and closed without error. On any failure the target stays as it was and the new
// file is removed, so a failed save never costs the drawing it was meant to replace.
#include <charconv>
#include <cstring>

#include "writer/DxfWriter.h"
#include "writer/DxfWriterInternal.h"

namespace {

constexpr size_t kMaxPath = 4096;
constexpr int kTempAttempts = 16;

// Locks an image for the time of the save.
class ImageLock {
 public:
  explicit ImageLock(HGLOBAL image) : image_(image), data_(GlobalLock(image)) {}
  ~ImageLock() {
    if (data_ != nullptr) GlobalUnlock(image_);
  }
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;
  void* data() const { return data_; }

 private:
  HGLOBAL image_;
  void* data_;
};

// The records that the block really holds, whatever blockCount says.
int32_t RecordsInBlock(HGLOBAL image, const VectImageHeader* header) {
  SIZE_T size = GlobalSize(image);
  int32_t fits = static_cast<int32_t>((size - kVectHeaderSize) / kMetaBlockSize);
  if (header->blockCount < 0) return 0;
  return header->blockCount < fits ? header->blockCount : fits;
}

// Creates a new file "<path>.~<n>" beside the target, for the first n that is free.
GvzTextFile* CreateTempBeside(const char* path, char* tempPath) {
  size_t length = std::strlen(path);
  std::memcpy(tempPath, path, length);
  std::memcpy(tempPath + length, ".~", 2);
  for (int n = 0; n < kTempAttempts; ++n) {
    char* end = std::to_chars(tempPath + length + 2, tempPath + length + 8, n).ptr;
    *end = '\0';
    GvzTextFile* file = TextFileCreate(tempPath);
    if (file != nullptr) return file;
  }
  return nullptr;
}

}  // namespace

int WriteDxfFile(const char* path, HGLOBAL image, uint32_t progress) {
  if (image == nullptr) return DxfFail(kDxfNothingToSave);
  ImageLock lock(image);
  if (lock.data() == nullptr) return DxfFail(kDxfOutOfMemory);
  const auto* header = static_cast<const VectImageHeader*>(lock.data());
  if (GlobalSize(image) < kVectHeaderSize ||
      std::memcmp(header->tag, kVectImageTag, sizeof kVectImageTag) != 0) {
    return DxfFail(kDxfNotOurImage);
  }
  if (path == nullptr || path[0] == '\0' || std::strlen(path) > kMaxPath) {
    return DxfFail(kDxfBadFile);
  }
  // Every value the file would hold is checked first: an image with a value that is not
  // finite is refused before anything is created.
  {
    DxfTextOut check(nullptr);
    int32_t records = RecordsInBlock(image, header);
    if (!WriteDxfHeader(check, header) || !WriteDxfEntities(check, header, records, 0)) return 0;
  }
  char tempPath[kMaxPath + 16];
  GvzTextFile* file = CreateTempBeside(path, tempPath);
  if (file == nullptr) return DxfFail(kDxfBadFile);

  int written;
  {
    DxfTextOut out(file);
    written = WriteDxfHeader(out, header) && WriteDxfTables(out) &&
              WriteDxfEntities(out, header, RecordsInBlock(image, header), progress);
    // The last buffered bytes and the close can fail too; either is a failed write.
    if (written && out.Finish() == 0) written = DxfFail(kDxfBadFile);
  }
  if (TextFileClose(file) == 0 && written) written = DxfFail(kDxfBadFile);
  if (written && TextFileReplace(tempPath, path) == 0) written = DxfFail(kDxfBadFile);
  if (!written) static_cast<void>(DataFileDelete(tempPath));
  return written;
}
