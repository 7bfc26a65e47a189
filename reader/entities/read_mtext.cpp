// MTEXT as TEXT records, one for each line of its content that holds a character. The
// lines are not wrapped: they break where the content says. Line i lies (5/3 x height x
// the line-spacing factor of group 44) x i below the first, along the text's turn; the
// attachment point (group 71) says which corner or side of the lines' box the insertion
// point is, and each line becomes a TEXT justified to the top at its left end, centre or
// right end accordingly.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"
#include "reader/text/MtextScanner.h"
#include "reader/text/TextEncoding.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr double kLineSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights
constexpr int32_t kTopToBottom = 3;         // group 72: the lines run down the page
constexpr int32_t kTopJustify = 3;          // TEXT group 73: the point is the text's top
static_assert(kDxfMtextLineSize <= kDxfTextSize, "a line fits a TEXT's value");

// What the groups of one MTEXT give, besides its content.
struct MtextGroups {
  explicit MtextGroups(const DxfInsert* placement) : attributes(placement) {}
  DxfEntityAttributes attributes;
  Pnt3d insertion = {0.0, 0.0, 0.0};
  Pnt3d direction = {0.0, 0.0, 0.0};       // groups 11, 21: the text's x axis; wins over 50
  Pnt3d extrusion = kDxfDefaultExtrusion;  // the plane in which 50 turns the text
  double height = 1.0;
  double rotation = 0.0;
  double spacingFactor = 1.0;
  int32_t attachment = 1;
  int32_t flow = 1;
  char styleName[kDxfStyleNameSize] = "STANDARD";
};

void ApplyMtextGroup(const DxfGroup& group, MtextGroups* m) {
  Pnt3d points[2] = {m->insertion, m->direction};
  if (ApplyPointGroup(group, points, 2, kPointsXYZ)) {
    m->insertion = points[0];
    m->direction = points[1];
    return;
  }
  if (ApplyExtrusionGroup(group, &m->extrusion)) return;
  switch (group.code) {
    case 7:
      if (strnlen(group.value, kDxfValueSize) < sizeof m->styleName) {
        std::memcpy(m->styleName, group.value, strnlen(group.value, kDxfValueSize) + 1);
      }
      break;
    case 40: m->height = DxfGroupReal(group); break;
    case 44: m->spacingFactor = DxfGroupReal(group); break;
    case 50: m->rotation = DxfGroupReal(group); break;
    case 71: m->attachment = DxfToInt(group.value); break;
    case 72: m->flow = DxfToInt(group.value); break;
    default: break;
  }
}

// Reads the entity's groups up to the next group of code 0 and hands each line of its
// content to onLine (the last one too) and every other group of the entity's own to
// onGroup. Group 101 starts an embedded object whose groups (a second 10, 40, 71, ...)
// describe columns, not the entity: nothing after it is the MTEXT's own. The count pass
// and both walks of the reader go through here, so that they see the same lines.
template <typename OnLine, typename OnGroup>
[[nodiscard]] int WalkMtext(DxfReadState* state, FileBuff* buffer, OnLine onLine, OnGroup onGroup) {
  DxfMtextScanner scanner;
  DxfInitMtextScanner(&scanner, DxfTextCodePage(state));
  int embedded = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (group.code == 101) embedded = 1;
    if (embedded) return;
    if (group.code != 1 && group.code != 3) {
      onGroup(group);
      return;
    }
    // Content: pieces in group 3, the last in group 1.
    size_t n = strnlen(group.value, kDxfValueSize);
    size_t at = 0;
    while (at < n) {
      at += DxfScanMtext(&scanner, group.value + at, n - at);
      if (scanner.lineEnded) onLine(scanner);
    }
  });
  if (!result) return 0;
  DxfFinishMtext(&scanner);
  onLine(scanner);
  return 1;
}

// Where the lines go: distances along the text's own axes (x along the lines, y towards
// their tops, from the insertion point), and the map from those axes into the drawing.
struct MtextLayout {
  DxfInsert frame;  // the text's axes, then the placement of an enclosing INSERT
  double z;         // the insertion point's
  double rotation;  // the turn of the text's x axis, degrees
  double height;
  double spacing;   // from one line to the next
  double firstTop;  // from the insertion point to the top of the first line, along y
  int32_t column;   // 0 left, 1 centre, 2 right: the TEXT's horizontal justification
};

// The turn of the text's x axis: its direction (groups 11, 21) when that is a vector,
// else its rotation (group 50).
double TextTurn(const MtextGroups& m) {
  double dx = m.direction.x;
  double dy = m.direction.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) {
    return std::isfinite(m.rotation) ? m.rotation : 0.0;
  }
  if (dy == 0.0) return dx > 0.0 ? 0.0 : 180.0;
  if (dx == 0.0) return dy > 0.0 ? 90.0 : 270.0;
  return GvzAtan2Degrees(dy, dx);
}

MtextLayout MakeLayout(const MtextGroups& m, int32_t lineCount, const DxfInsert* placement) {
  MtextLayout l;
  l.rotation = TextTurn(m);
  // Top to bottom: the lines run down the page and follow each other leftwards.
  if (m.flow == kTopToBottom) l.rotation -= 90.0;
  InitInsert(&l.frame);
  l.frame.insertPoint = Pnt2d{m.insertion.x, m.insertion.y};
  l.frame.rotation = l.rotation;
  MakePlacement(&l.frame);
  ComposePlacement(&l.frame, placement);
  l.z = m.insertion.z;
  l.height = m.height;
  double factor = m.spacingFactor > 0.0 && std::isfinite(m.spacingFactor) ? m.spacingFactor : 1.0;
  l.spacing = kLineSpacing * m.height * factor;
  int32_t attachment = m.attachment >= 1 && m.attachment <= 9 ? m.attachment : 1;
  int32_t row = (attachment - 1) / 3;  // 0 top, 1 middle, 2 bottom
  l.column = (attachment - 1) % 3;
  double boxHeight = (lineCount - 1) * l.spacing + m.height;
  l.firstTop = row == 0 ? 0.0 : (row == 1 ? boxHeight * 0.5 : boxHeight);
  return l;
}

// Line `index` as a TEXT record, unless it is empty.
int AddLineRecord(DxfReadState* state, const DxfMtextScanner& line, int32_t index,
                  const MtextGroups& m, const MtextLayout& l, const DxfInsert* placement) {
  if (line.lineLength == 0) return 1;
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfText;
  e->attachSize = static_cast<int32_t>(kDxfTextDataSize);
  std::memset(e->payload.bytes, 0, sizeof e->payload.bytes);
  auto* text = static_cast<DxfTextData*>(DxfAllocLocked(kDxfTextDataSize));
  if (text == nullptr) {
    GlobalUnlock(state->entityTable);
    return DxfFail(kDxfOutOfMemory);
  }
  e->attachData = text;
  InitTextData(text);
  GlobalUnlock(state->entityTable);

  double top = l.firstTop - index * l.spacing;
  Pnt3d points[2] = {{0.0, top, l.z}, {0.0, top, l.z}};
  PlacePoints(points, 2, &l.frame);
  text->colour = static_cast<int32_t>(m.attributes.colour);
  text->height = PlaceHeight(placement, l.height);
  text->rotation = PlaceTurn(placement, l.rotation);
  text->hJustify = l.column;
  text->vJustify = kTopJustify;
  text->firstPoint = points[0];
  text->secondPoint = points[1];
  std::memcpy(text->styleName, m.styleName, sizeof text->styleName);
  std::memcpy(text->text, line.line, static_cast<size_t>(line.lineLength) + 1);

  // The line's box, from its estimated width.
  double width = line.lineWidth * l.height;
  double left = l.column == 0 ? 0.0 : (l.column == 1 ? -0.5 * width : -width);
  double bottom = top - l.height;
  Pnt3d box[4] = {
      {left, top, 0.0}, {left + width, top, 0.0}, {left, bottom, 0.0}, {left + width, bottom, 0.0}};
  PlacePoints(box, 4, &l.frame);
  ExtendTextExtents(state, points[0], box, 4);
  return 1;
}

}  // namespace

int CountMtext(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  static constexpr DxfEntityNeeds kNeeds{1, 3, 101};  // the content, until an embedded object
  DxfCountNeeds needs(copy, kNeeds);
  int32_t lines = 0;  // the records: the lines that hold a character
  auto countLine = [&](const DxfMtextScanner& line) {
    if (line.lineLength > 0) ++lines;
  };
  if (!WalkMtext(copy, buffer, countLine, [&](const DxfGroup&) { NoteEntityPlace(copy); })) {
    return 0;
  }
  *records = lines;
  return 1;
}

int ReadMtext(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  // First the groups and the number of lines, then, from the same groups again, the lines.
  const uint32_t start = buffer->readPos;
  MtextGroups m(placement);
  int32_t lineCount = 0;
  if (!WalkMtext(
          state, buffer, [&](const DxfMtextScanner&) { ++lineCount; },
          [&](const DxfGroup&) {
            if (!ApplyAttributeGroup(state, &m.attributes, kNoLineType)) {
              ApplyMtextGroup(state->group, &m);
            }
          })) {
    return 0;
  }
  // The insertion point and direction are world points; in a plane other than the
  // drawing's the text's axes are laid out in that plane's OCS (its z kept as given).
  DxfInsert plane;
  Pnt3d axes[2] = {m.insertion, m.direction};
  placement = WorldPointsToOcs(m.extrusion, axes, 2, placement, &plane);
  m.insertion = Pnt3d{axes[0].x, axes[0].y, m.insertion.z};
  m.direction = axes[1];
  const MtextLayout layout = MakeLayout(m, lineCount, placement);

  buffer->readPos = start;
  int32_t index = 0;
  int result = 1;
  auto addLine = [&](const DxfMtextScanner& line) {
    if (result) result = AddLineRecord(state, line, index, m, layout, placement);
    ++index;
  };
  if (!WalkMtext(state, buffer, addLine, [](const DxfGroup&) {})) return 0;
  return result;
}
