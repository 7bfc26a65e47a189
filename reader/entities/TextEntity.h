// The TEXT reader's body, shared by the entities that become TEXT records: TEXT itself
// and ATTRIB.
#pragma once

#include "plugin/DxfRecords.h"

// Groups from 101 on in an ATTRIB are its embedded MTEXT's, which the ATTRIB's own groups
// already give.
constexpr int32_t kDxfEmbeddedObjectCode = 101;

// Reads one TEXT-like entity into a TEXT record, as ReadText does. With `attribute`, the
// groups are an ATTRIB's: 74 is the vertical justification (73 is the field length), and
// the groups of its embedded object are passed over.
[[nodiscard]] int ReadTextEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                                 int attribute);
