// The TEXT reader's body, shared by the entities that become TEXT records: TEXT itself,
// ATTRIB and ATTDEF.
#pragma once

#include "plugin/DxfRecords.h"

// Groups from 101 on in an ATTRIB are its embedded MTEXT's, which the ATTRIB's own groups
// already give.
constexpr int32_t kDxfEmbeddedObjectCode = 101;

// What a TEXT-like entity's groups are.
enum DxfTextEntity : int {
  kDxfPlainText = 0,  // a TEXT
  kDxfAttribute = 1,  // an ATTRIB: 74 is the vertical justification (73 the field length),
                      // and the groups of its embedded object are passed over
  kDxfAttributeDefinition = 2,  // an ATTDEF: as an ATTRIB, drawn as its tag (group 2), not
                                // its default value (group 1)
};

// Reads one TEXT-like entity into a TEXT record, as ReadText does.
[[nodiscard]] int ReadTextEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                                 DxfTextEntity entity);
