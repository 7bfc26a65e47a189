// Reads one group (a code line and a value line) into the state.
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

namespace {
constexpr int32_t kDxfCommentCode = 999;
}

int ReadGroup(DxfReadState* state, FileBuff* buffer) {
  DxfGroup& group = state->group;
  // Comments may stand anywhere; they are passed over, so that a comment between a
  // "0"/"SECTION" and its name group cannot hide the section.
  do {
    buffer->groupStart = buffer->readPos;
    if (!GetNumberToRtn(buffer, &group.code)) return DxfFail(kDxfCannotGoOn);
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return 1;
}
