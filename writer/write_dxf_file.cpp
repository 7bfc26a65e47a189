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

// Writes HEADER, TABLES and ENTITIES into `out`; 1 when all of it is in the output. The
// one place where a failed output (a write that the file refused, the last bytes or a
// value that is not finite) becomes an error: 6. A stop has reported its 1 already.
int WriteDxfSections(DxfTextOut& out, HGLOBAL image, const VectImageHeader* header,
                     uint32_t progress) {
  WriteDxfHeader(out, header);
  WriteDxfTables(out);
  if (!WriteDxfEntities(out, header, RecordsInBlock(image, header), progress)) return 0;
  return out.Finish() ? 1 : DxfFail(kDxfBadFile);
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
    if (!WriteDxfSections(check, image, header, 0)) return 0;
  }
  GvzTextFile* file = TextFileCreateReplacement(path);
  if (file == nullptr) return DxfFail(kDxfBadFile);
  int written;
  {
    DxfTextOut out(file);
    written = WriteDxfSections(out, image, header, progress);
  }
  if (!written) {
    TextFileDiscard(file);
    return 0;
  }
  return TextFileCommit(file) ? 1 : DxfFail(kDxfBadFile);
}
