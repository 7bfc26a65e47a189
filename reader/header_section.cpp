// HEADER section reader: the drawing's extents ($EXTMIN, $EXTMAX), and whether its texts
// are UTF-8 ($ACADVER, $DWGCODEPAGE).
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "reader/DxfReader.h"

namespace {

int IsFinitePoint(const Pnt3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Versions from AC1021 on write their texts in UTF-8.
int IsUtf8Version(const char* version) {
  if (std::strncmp(version, "AC", 2) != 0) return 0;
  int number = 0;
  int digits = 0;
  for (const char* p = version + 2; *p >= '0' && *p <= '9' && digits < 6; ++p, ++digits) {
    number = number * 10 + (*p - '0');
  }
  return digits == 4 && number >= 1021;
}

int IsUtf8CodePage(const char* name) {
  for (const char* utf8 : {"UTF-8", "UTF8", "ANSI_65001"}) {
    size_t i = 0;
    while (utf8[i] != '\0' && (name[i] == utf8[i] || (name[i] >= 'a' && name[i] <= 'z' &&
                                                       name[i] - 'a' + 'A' == utf8[i]))) {
      ++i;
    }
    if (utf8[i] == '\0' && name[i] == '\0') return 1;
  }
  return 0;
}

}  // namespace

int ReadHeaderSection(DxfReadState* state, FileBuff* buffer) {
  // The corners as they were before the header, for a header whose extents are unusable.
  const Pnt3d startMin = state->extMin;
  const Pnt3d startMax = state->extMax;
  int minRead = 0;
  int maxRead = 0;
  const DxfGroup& group = state->group;
  enum { kNone, kVersion, kCodePage } textVariable = kNone;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (textVariable != kNone && group.code != 0 && group.code != 9) {
      if (textVariable == kVersion ? IsUtf8Version(group.value) : IsUtf8CodePage(group.value)) {
        state->textUtf8 = 1;
      }
      textVariable = kNone;
      continue;
    }
    textVariable = kNone;
    if (group.code == 9) {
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
      // The value of these comes with the next group, which may be missing.
      textVariable = std::strcmp(group.value, "$ACADVER") == 0       ? kVersion
                     : std::strcmp(group.value, "$DWGCODEPAGE") == 0 ? kCodePage
                                                                    : kNone;
      continue;
    }
    if (group.code == 0 && std::strcmp(group.value, "ENDSEC") == 0) break;
  }

  // Writers put (1e20, 1e20) and (-1e20, -1e20) there to say "not computed": extents fix
  // the drawing only when both corners are finite and ordered; otherwise a corner that
  // cannot start the widening is dropped, and an unusable pair is dropped whole.
  if (minRead && !IsFinitePoint(state->extMin)) {
    state->extMin = startMin;
    minRead = 0;
  }
  if (maxRead && !IsFinitePoint(state->extMax)) {
    state->extMax = startMax;
    maxRead = 0;
  }
  if (minRead && maxRead) {
    if (state->extMin.x <= state->extMax.x && state->extMin.y <= state->extMax.y) {
      state->extentsFixed = 1;
    } else {
      state->extMin = startMin;
      state->extMax = startMax;
    }
  }
  return 1;
}
