// Save driver: checks and locks the image, checks every value it would write, writes
// HEADER, TABLES and ENTITIES into a replacement beside the target (platform/TextFile.h:
// it keeps the target's identity), and commits it over the target only when all of it was
// written without error. On any failure the target stays as it was and the replacement is
// removed, so a failed save never costs the drawing it was meant to replace.
#include <cstring>

#include "writer/DxfWriter.h"
#include "writer/DxfWriterInternal.h"

namespace {

constexpr size_t kMaxPath = 4096;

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
  return RecordsThatFit(header->blockCount, GlobalSize(image));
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
  GvzTextFile* file = TextFileCreateReplacement(path);
  if (file == nullptr) return DxfFail(kDxfBadFile);

  int written;
  {
    DxfTextOut out(file);
    written = WriteDxfHeader(out, header) && WriteDxfTables(out) &&
              WriteDxfEntities(out, header, RecordsInBlock(image, header), progress);
    // The last buffered bytes and the close can fail too; either is a failed write.
    if (written && out.Finish() == 0) written = DxfFail(kDxfBadFile);
  }
  if (!written) {
    TextFileDiscard(file);
    return 0;
  }
  return TextFileCommit(file) ? 1 : DxfFail(kDxfBadFile);
}
