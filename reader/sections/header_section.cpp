// HEADER section reader: the drawing's extents ($EXTMIN, $EXTMAX) and what the texts are
// encoded in ($ACADVER, $DWGCODEPAGE).
#include <cmath>
#include <cstring>

#include "reader/DxfReader.h"
#include "reader/text/TextEncoding.h"

namespace {

int IsFinitePoint(const Pnt3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

int ReadHeaderSection(DxfReadState* state, FileBuff* buffer) {
  // The corners as they were before the header, for a header whose extents are unusable.
  const Pnt3d startMin = state->extMin;
  const Pnt3d startMax = state->extMax;
  int minRead = 0;
  int maxRead = 0;
  const DxfGroup& group = state->group;
  // The variable whose value group comes next: 1 $ACADVER (group 1), 3 $DWGCODEPAGE (3).
  int32_t textVariable = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (textVariable != 0 && group.code == textVariable) {
      if (textVariable == 1) {
        state->acadVersion = DxfVersionNumber(group.value);
      } else {
        state->dwgCodePage = DxfCodePageOfName(group.value);
      }
    }
    textVariable = 0;
    if (group.code == 9) {
      if (std::strcmp(group.value, "$ACADVER") == 0) textVariable = 1;
      if (std::strcmp(group.value, "$DWGCODEPAGE") == 0) textVariable = 3;
      if (std::strcmp(group.value, "$EXTMAX") == 0) {
        if (!ReadHeaderPoint(state, &state->extMax, buffer)) return 0;
        maxRead = 1;
      } else if (std::strcmp(group.value, "$EXTMIN") == 0) {
        if (!ReadHeaderPoint(state, &state->extMin, buffer)) return 0;
        minRead = 1;
      } else if (std::strcmp(group.value, "$LIMMAX") == 0 ||
                 std::strcmp(group.value, "$LIMMIN") == 0) {
        Pnt3d limit;  // read by the same rules, not kept
        if (!ReadHeaderPoint(state, &limit, buffer)) return 0;
      } else if (std::strcmp(group.value, "$CECOLOR") == 0) {
        if (!ReadGroup(state, buffer)) return 0;  // the colour's value, not kept
      }
      continue;
    }
    if (group.code == 0 && std::strcmp(group.value, "ENDSEC") == 0) break;
  }

  // Writers put (1e20, 1e20) and (-1e20, -1e20), or (0, 0) twice, there to say "not
  // computed": extents fix the drawing only when both corners are finite and span a range
  // in x and in y; otherwise a corner that cannot start the widening is dropped, and an
  // unusable pair is dropped whole.
  if (minRead && !IsFinitePoint(state->extMin)) {
    state->extMin = startMin;
    minRead = 0;
  }
  if (maxRead && !IsFinitePoint(state->extMax)) {
    state->extMax = startMax;
    maxRead = 0;
  }
  if (minRead && maxRead) {
    if (state->extMin.x < state->extMax.x && state->extMin.y < state->extMax.y) {
      state->extentsFromHeader = true;
    } else {
      state->extMin = startMin;
      state->extMax = startMax;
    }
  }
  return 1;
}
