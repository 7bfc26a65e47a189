// TEXT into a text data block. A text's drawn size is only known once a font draws it,
// so the extents take an estimate from its height, length and justification.
#include <cmath>
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/TextEntity.h"
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"
#include "reader/text/TextEncoding.h"

namespace {

// Copies `value` into a text field of `size` bytes when it fits with its NUL; a longer
// value leaves the field as it was.
void CopyIfFits(char* field, size_t size, const char* value) {
  size_t length = strnlen(value, kDxfValueSize);
  if (length < size) std::memcpy(field, value, length + 1);
}

// Copies the text of group 1, cut to the field (its first 1023 bytes) when it is longer;
// the cut falls before a character of the drawing's code page that would not fit whole.
void CopyText(char* field, size_t size, const char* value, int32_t codePage) {
  size_t length = strnlen(value, kDxfValueSize);
  if (length >= size) {
    size_t whole = 0;
    while (whole < size - 1) {
      size_t next = whole + static_cast<size_t>(
                                DxfCharLength(codePage, static_cast<unsigned char>(value[whole])));
      if (next > size - 1) break;
      whole = next;
    }
    length = whole;
  }
  std::memcpy(field, value, length);
  field[length] = '\0';
}

void ApplyTextGroup(const DxfGroup& group, DxfTextData* text, Pnt3d points[2], DxfTextEntity entity,
                    int32_t codePage) {
  if (ApplyPointGroup(group, points, 2, kPointsXYZ)) return;
  if (entity != kDxfPlainText && (group.code == 73 || group.code == 74)) {
    // An attribute's 73 is its field length; its vertical justification is 74.
    if (group.code == 74) text->vJustify = DxfToInt(group.value);
    return;
  }
  switch (group.code) {
    // An attribute definition shows its tag, not its default value.
    case 1:
      if (entity != kDxfAttributeDefinition) {
        CopyText(text->text, sizeof text->text, group.value, codePage);
      }
      break;
    case 2:
      if (entity == kDxfAttributeDefinition) {
        CopyText(text->text, sizeof text->text, group.value, codePage);
      }
      break;
    case 7: CopyIfFits(text->styleName, sizeof text->styleName, group.value); break;
    case 39: text->thickness = DxfGroupReal(group); break;
    case 40: text->height = DxfGroupReal(group); break;
    case 41: text->widthFactor = DxfGroupReal(group); break;
    case 50: text->rotation = DxfGroupReal(group); break;
    case 51: text->obliqueAngle = DxfGroupReal(group); break;
    case 71: text->generationFlags = DxfToInt(group.value); break;
    case 72: text->hJustify = DxfToInt(group.value); break;
    case 73: text->vJustify = DxfToInt(group.value); break;
    default: break;
  }
}

// The point a text is drawn from: the first when it has no justification, else the
// second (its alignment point).
const Pnt3d& TextAnchor(const DxfTextData& text) {
  return text.hJustify == 0 && text.vJustify == 0 ? text.firstPoint : text.secondPoint;
}

// The box of the space the text takes, from its placed points and height: around the
// point it is drawn from, by its justification, except that an aligned or fitted text
// lies between its two points. Every character is taken as half as wide as the text is
// high; the turn, the width factor and the oblique angle are left out.
void EstimateTextBox(const DxfTextData& text, Pnt3d box[2]) {
  const double height = text.height;
  const double width = static_cast<double>(strnlen(text.text, sizeof text.text)) * height * 0.5;
  const Pnt3d& first = text.firstPoint;
  const Pnt3d& second = text.secondPoint;
  if (text.hJustify == 3 || text.hJustify == 5) {  // aligned, fit: along the baseline
    box[0] = {std::fmin(first.x, second.x), std::fmin(first.y, second.y), 0.0};
    box[1] = {std::fmax(first.x, second.x), std::fmax(first.y, second.y) + height, 0.0};
    return;
  }
  const Pnt3d& p = TextAnchor(text);
  double left = p.x;  // left, and what the image draws as left
  if (text.hJustify == 1 || text.hJustify == 4) left = p.x - 0.5 * width;  // centre, middle
  if (text.hJustify == 2) left = p.x - width;                              // right
  double bottom = p.y - height;  // top, and what the image draws as top
  if (text.vJustify == 0 || text.vJustify == 1) bottom = p.y;  // baseline, bottom
  if (text.vJustify == 2) bottom = p.y - 0.5 * height;         // middle
  box[0] = {left, bottom, 0.0};
  box[1] = {left + width, bottom + height, 0.0};
}

int ReadTextBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                  DxfTextEntity entity, DxfEntity* e) {
  auto* text = static_cast<DxfTextData*>(DxfAllocLocked(kDxfTextDataSize));
  if (text == nullptr) return DxfFail(kDxfOutOfMemory);
  e->attachData = text;
  InitTextData(text);

  DxfEntityAttributes attributes(placement);
  Pnt3d points[2] = {text->firstPoint, text->secondPoint};
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int embedded = 0;  // an ATTRIB's groups after 101 belong to its embedded MTEXT
  const int32_t codePage = DxfTextCodePage(state);
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (entity != kDxfPlainText && group.code == kDxfEmbeddedObjectCode) embedded = 1;
    if (embedded) return;
    // A text has no line type: its group 6 is passed over.
    if (ApplyAttributeGroup(state, &attributes, kNoLineType)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    ApplyTextGroup(group, text, points, entity, codePage);
  });
  text->colour = static_cast<int32_t>(attributes.colour);
  if (result) {
    DxfInsert plane;
    const DxfInsert* place = PlaceInOcs(extrusion, points, 2, placement, &plane);
    text->height = PlaceHeight(place, text->height);
    text->rotation = PlaceTurn(place, text->rotation);
  }
  text->firstPoint = points[0];
  text->secondPoint = points[1];
  if (!result) return 0;

  // The record is drawn from the anchor; a justified text's first point plays no part.
  Pnt3d extent[2];
  EstimateTextBox(*text, extent);
  ExtendTextExtents(state, TextAnchor(*text), extent, 2);
  return 1;
}

}  // namespace

void InitTextData(DxfTextData* text) {
  std::memset(text, 0, sizeof *text);
  text->height = 1.0;
  text->widthFactor = 1.0;
  std::memcpy(text->styleName, "STANDARD", sizeof "STANDARD");
}

int ReadText(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadTextEntity(state, buffer, placement, kDxfPlainText);
}

int ReadTextEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                   DxfTextEntity entity) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfText;
  e->attachSize = static_cast<int32_t>(kDxfTextDataSize);
  std::memset(e->payload.bytes, 0, sizeof e->payload.bytes);
  int result = ReadTextBlock(state, buffer, placement, entity, e);
  GlobalUnlock(state->entityTable);
  return result;
}
