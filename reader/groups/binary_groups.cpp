// Binary DXF groups (plugin/DxfBinaryForm.h), taken as the kit's line readers take the
// same group of a text file: a text as it stands, an integer as its decimal digits, a
// chunk of bytes as its hexadecimal digits; a real is kept as read, in the group's `real`.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/GvzCom.h"
#include "reader/DxfReader.h"

namespace {

constexpr int32_t kDxfCommentCode = 999;

// Where the group at readPos begins: a read from the start passes over the sentinel.
inline uint32_t GroupOffset(const FileBuff& buffer) {
  return buffer.readPos < kDxfBinarySentinelSize ? kDxfBinarySentinelSize : buffer.readPos;
}

inline const unsigned char* Bytes(const FileBuff& buffer) {
  return reinterpret_cast<const unsigned char*>(buffer.data);
}

// The code a failed find reports.
inline int32_t FindError(int32_t find) {
  return find == kDxfBinaryNoValue ? kDxfBadFile : kDxfCannotGoOn;
}

// The group found at span into `group`.
inline void StoreGroup(const FileBuff& buffer, const DxfBinarySpan& span, DxfGroup* group) {
  group->code = span.code;
  if (span.type == kDxfBinaryReal) {
    group->real = DxfLoadLittle<double>(Bytes(buffer) + span.value);
    group->realKnown = 1;
    group->value[0] = '\0';
  } else {
    group->realKnown = 0;
    DxfBinaryValueText(Bytes(buffer), span, group->value, kDxfValueSize);
  }
}

}  // namespace

int32_t TellBinaryForm(FileBuff* buffer) {
  const int32_t form = DxfBinaryFormOf(buffer->data, buffer->size);
  NoteDataRead(buffer, form == kDxfTextGroups ? 0 : kDxfBinarySentinelSize);
  return form;
}

int BinaryDataLeft(const FileBuff& buffer) {
  return buffer.data != nullptr && GroupOffset(buffer) < buffer.size;
}

int32_t TakeBinaryGroup(int32_t form, FileBuff* buffer, DxfGroup* group) {
  if (!BinaryDataLeft(*buffer)) return kDxfCannotGoOn;
  const uint32_t start = GroupOffset(*buffer);
  NoteDataRead(buffer, start);
  DxfBinarySpan span;
  const int32_t find = DxfFindBinaryGroup(form, Bytes(*buffer), buffer->size, start, &span);
  if (find != kDxfBinaryFound) return FindError(find);
  StoreGroup(*buffer, span, group);
  buffer->readPos = span.next;
  return kDxfOk;
}

int ScanBinaryGroup(DxfReadState* copy, FileBuff* buffer) {
  const DxfCodeSet& needs = *copy->countNeeds;
  for (;;) {
    const uint32_t start = GroupOffset(*buffer);
    buffer->groupStart = buffer->readPos;
    if (!BinaryDataLeft(*buffer)) return DxfFail(kDxfCannotGoOn);
    copy->scanLastLine = start;  // the kit is told at the end of the pass (SyncKitWithScan)
    DxfBinarySpan span;
    const int32_t find =
        DxfFindBinaryGroup(copy->groupForm, Bytes(*buffer), buffer->size, start, &span);
    if (find != kDxfBinaryFound) return DxfFail(FindError(find));
    buffer->readPos = span.next;
    if (span.code == kDxfCommentCode) continue;
    if (!CountGroupForProgress(copy)) return 0;
    if (span.code == 0 || needs.Has(span.code)) {
      StoreGroup(*buffer, span, &copy->group);
      return 1;
    }
  }
}
