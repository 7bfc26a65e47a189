// Reads the point value of a header variable (groups 10, 20 and 30).
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

int ReadHeaderPoint(DxfReadState* state, Pnt3d* point, FileBuff* buffer) {
  point->x = point->y = point->z = 0.0;
  const DxfGroup& group = state->group;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (group.code < 0) return DxfFail(kDxfBadFile);
    switch (group.code) {
      case 10: point->x = DxfGroupReal(group); break;
      case 20: point->y = DxfGroupReal(group); break;
      case 30: point->z = DxfGroupReal(group); break;
      default:
        // The group after the point belongs to the caller: push it back.
        buffer->readPos = buffer->groupStart;
        return 1;
    }
  }
}
