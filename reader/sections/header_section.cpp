// HEADER section reader: the drawing's extents ($EXTMIN, $EXTMAX), what the texts are
// encoded in ($ACADVER, $DWGCODEPAGE) and the arrow size and scale of dimensions and
// leaders ($DIMASZ, $DIMSCALE).
#include <cmath>
#include <cstring>

#include "reader/DxfReader.h"
#include "reader/text/TextEncoding.h"

namespace {

int IsFinitePoint(const Pnt3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

constexpr int32_t kVariableNameCode = 9;
// The codes of the value groups of the variables that say how texts are encoded.
constexpr int32_t kVersionValueCode = 1;   // $ACADVER
constexpr int32_t kCodePageValueCode = 3;  // $DWGCODEPAGE

}  // namespace

int ReadHeaderSection(DxfReadState* state, FileBuff* buffer) {
  // The corners as they were before the header, for a header whose extents are unusable.
  const Pnt3d startMin = state->extMin;
  const Pnt3d startMax = state->extMax;
  int minRead = 0;
  int maxRead = 0;
  const DxfGroup& group = state->group;
  // The code of the value group that the variable named last announces (0: none that is
  // read): the value is taken when the very next group has that code.
  int32_t awaitedValueCode = 0;
  // The dimension variable whose group 40 comes next: 1 $DIMASZ, 2 $DIMSCALE (the bits
  // of dimGiven).
  int32_t dimVariable = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (dimVariable != 0 && group.code == 40) {
      (dimVariable == 1 ? state->dimArrowSize : state->dimScale) = DxfGroupReal(group);
      state->dimGiven |= dimVariable;
    }
    dimVariable = 0;
    if (awaitedValueCode != 0 && group.code == awaitedValueCode) {
      if (awaitedValueCode == kVersionValueCode) {
        state->acadVersion = DxfVersionNumber(group.value);
      } else {
        state->dwgCodePage = DxfCodePageOfName(group.value);
      }
    }
    awaitedValueCode = 0;
    if (group.code == kVariableNameCode) {
      if (std::strcmp(group.value, "$ACADVER") == 0) awaitedValueCode = kVersionValueCode;
      if (std::strcmp(group.value, "$DWGCODEPAGE") == 0) awaitedValueCode = kCodePageValueCode;
      if (std::strcmp(group.value, "$DIMASZ") == 0) dimVariable = 1;
      if (std::strcmp(group.value, "$DIMSCALE") == 0) dimVariable = 2;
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
