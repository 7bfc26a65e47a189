// What is drawn: an entity on a layer that is off (negative colour number) or frozen (flag
// 1) makes no record and leaves the extents as they were, and so does an invisible one
// (group 60 = 1) and one of paper space (group 67 = 1) at top level, unless the model space
// makes no record at all (then the drawing is its paper space). An INSERT or DIMENSION that is not
// drawn expands nothing. Inside a block an entity on layer 0 (or naming none) takes the layer of
// the INSERT that places it, through nesting.
//
// Both passes decide alike from the same groups: the reading pass's attribute rules
// (EntityGroups.h) and the count rules (NoteEntityPlace) note groups 8, 60 and 67 into the
// state's `place`, which the walk sets up before each entity (EntityWalk.h). An entity
// is read whole before the walk drops it, so the table keeps room beyond the count for the
// records of the largest entity that is dropped (recordSlack).
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

inline int DxfLayerHidden(const DxfLayer* layer) {
  return layer != nullptr && (layer->colourNumber < 0 || (layer->flags & kDxfLayerFrozen) != 0);
}

inline int IsLayerZeroName(const char* name) { return name[0] == '0' && name[1] == '\0'; }

// Notes the layer named 0 and whether it is hidden, before the ENTITIES section is read.
void BeginEntityPlaces(DxfReadState* state);

// Whether layer 0 is hidden where the entity being read stands. Inside a block it stands
// for the layer of the INSERT, which is drawn, so it is not.
inline int ZeroHidden(const DxfReadState* state) {
  return state->insertDepth == 0 && state->zeroHidden;
}

// The place of an entity before its groups are read: on layer 0, in model space.
inline void StartEntityPlace(DxfReadState* state) {
  state->place.hiddenLayer = ZeroHidden(state);
  state->place.paperSpace = 0;
  state->place.invisible = 0;
}

// The count pass's rule for one of the entity's own groups: a group 8 names its layer (0
// inside a block stands for the layer of the INSERT), a group 60 its visibility, a group
// 67 its space. Most drawings hide no layer: their groups 8 are not looked up.
void NoteEntityPlaceGroup(DxfReadState* state);
inline void NoteEntityPlace(DxfReadState* state) {
  const int32_t code = state->group.code;
  if (code == 67 || code == 60 || (code == 8 && state->anyLayerHidden)) {
    NoteEntityPlaceGroup(state);
  }
}

// Whether the entity whose groups were read last is not drawn.
inline int EntityDropped(const DxfReadState* state) {
  return state->place.hiddenLayer || state->place.invisible ||
         (state->place.paperSpace && state->insertDepth == 0 && !state->drawPaperSpace);
}

// The extents as they stood before an entity, to be put back when it is dropped.
struct DxfExtentsMark {
  Pnt3d extMax;
  Pnt3d extMin;
  DxfBox shapes;
  DxfBox texts;
  DxfBox textsOuter;
};

inline DxfExtentsMark MarkExtents(const DxfReadState* state) {
  return DxfExtentsMark{state->extMax, state->extMin, state->shapes, state->texts,
                        state->textsOuter};
}

inline void RestoreExtents(DxfReadState* state, const DxfExtentsMark& mark) {
  state->extMax = mark.extMax;
  state->extMin = mark.extMin;
  state->shapes = mark.shapes;
  state->texts = mark.texts;
  state->textsOuter = mark.textsOuter;
}

// Takes back the records from `first` on, their attached blocks freed.
void DropRecords(DxfReadState* state, int32_t first);
