// MTEXT as TEXT records, one for each line of its content that holds a character. The
// lines break where the content says, and where a line would run beyond the reference
// width (group 41), between words; without a width nothing wraps. Line i lies (5/3 x
// height x the line-spacing factor of group 44) x i below the first, along the text's
// turn; the attachment point (group 71) says which corner or side of the lines' box the
// insertion point is, and each line becomes a TEXT justified to the top at its left end,
// centre or right end accordingly.
//
// Columns: an MTEXT in columns (type 1 static or 2 dynamic) wraps at the column width.
// One that holds the content of all its columns (the embedded object's column groups)
// lays them out side by side, the column width and gutter apart, each column filled to
// its height before the next begins (and at \N); one whose other columns are MTEXTs of
// their own (the column groups of its extended data) is the first column alone.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/MtextLayout.h"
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
constexpr int32_t kEmbeddedObject = 101;
static_assert(kDxfMtextLineSize <= kDxfTextSize, "a line fits a TEXT's value");

// What the groups of one MTEXT give, besides its content: its frame (groups 10, 11, 21,
// 40, 41, 44, 46, 50, 71, 72, 210 to 230, the columns) and colour.
struct MtextGroups {
  explicit MtextGroups(const DxfInsert* placement) : attributes(placement) {}
  DxfEntityAttributes attributes;
  DxfMtextFrame frame;
};

void ApplyMtextGroup(const DxfGroup& group, DxfMtextFrame* m) {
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
    case 41: m->width = DxfGroupReal(group); break;
    case 44: m->spacingFactor = DxfGroupReal(group); break;
    case 46: m->columns.definedHeight = DxfGroupReal(group); break;
    case 50: m->rotation = DxfGroupReal(group); break;
    case 71: m->attachment = DxfToInt(group.value); break;
    case 72: m->flow = DxfToInt(group.value); break;
    default: break;
  }
}

// A group of the embedded object, which describes the columns.
void ApplyEmbeddedGroup(const DxfGroup& group, DxfMtextColumns* c) {
  switch (group.code) {
    case 41: c->definedHeight = DxfGroupReal(group); break;
    case 44: c->width = DxfGroupReal(group); break;
    case 45: c->gutter = DxfGroupReal(group); break;
    case 46: c->AddHeight(DxfGroupReal(group)); break;
    case 71:
      c->type = DxfToInt(group.value);
      c->embedded = 1;
      break;
    case 72: c->count = DxfToInt(group.value); break;
    case 73: c->autoHeight = DxfToInt(group.value); break;
    default: break;
  }
}

// The extended data's column groups, between the strings (1000) that begin and end the
// column information or the defined height: pairs of a 1070 naming a column group code
// and the group (1070 or 1040) that holds its value; the heights (50) follow their count.
struct ColumnData {
  int inside = 0;
  int32_t named = 0;  // the code whose value comes next, 0 for none
  int32_t heightsLeft = 0;
  void Apply(const DxfGroup& group, DxfMtextColumns* c) {
    if (group.code == 1000) {
      inside = std::strcmp(group.value, "ACAD_MTEXT_COLUMN_INFO_BEGIN") == 0 ||
               std::strcmp(group.value, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN") == 0;
      named = 0;
      heightsLeft = 0;
      return;
    }
    if (!inside || (group.code != 1070 && group.code != 1040)) {
      named = 0;
      return;
    }
    if (heightsLeft > 0 && group.code == 1040) {
      --heightsLeft;
      c->AddHeight(DxfGroupReal(group));
      return;
    }
    if (named == 0) {
      if (group.code == 1070) named = DxfToInt(group.value);
      return;
    }
    const double value = DxfGroupReal(group);
    switch (named) {
      case 75: c->type = GvzTruncToInt32(value); break;
      case 76: c->count = GvzTruncToInt32(value); break;
      case 79: c->autoHeight = GvzTruncToInt32(value); break;
      case 48: c->width = value; break;
      case 49: c->gutter = value; break;
      case 46: c->definedHeight = value; break;
      case 50: heightsLeft = GvzTruncToInt32(value); break;
      default: break;
    }
    named = 0;
  }
};

// Applies one of the entity's groups to `m`: in the reading pass (`withAttributes`) its
// colour and layer as well; in the count pass its place (NoteEntityPlace) and only what
// the wrapping takes (40, 41 and the column groups). The groups of an embedded object
// (after 101) are its columns', not the entity's own.
struct MtextGroupRules {
  MtextGroupRules(MtextGroups* groups, int attributes) : m(groups), withAttributes(attributes) {}
  MtextGroups* m;
  int withAttributes;
  int embedded = 0;
  ColumnData data;
  void Apply(DxfReadState* state, const DxfGroup& group) {
    if (group.code == kEmbeddedObject) embedded = 1;
    if (group.code >= 1000) {
      data.Apply(group, &m->frame.columns);
    } else if (embedded) {
      ApplyEmbeddedGroup(group, &m->frame.columns);
    } else if (withAttributes) {
      if (!ApplyAttributeGroup(state, &m->attributes, kNoLineType)) {
        ApplyMtextGroup(group, &m->frame);
      }
    } else {
      NoteEntityPlace(state);
      if (group.code == 40 || group.code == 41) ApplyMtextGroup(group, &m->frame);
    }
  }
};

// The width the lines wrap at, in text heights; 0 for none.
double WrapWidth(const DxfMtextFrame& m) {
  const double width = m.columns.Used() ? m.columns.width : m.width;
  if (!(m.height > 0.0) || !(width > 0.0)) return 0.0;
  const double w = width / m.height;
  return std::isfinite(w) ? w : 0.0;
}

// Reads the entity's groups up to the next group of code 0 and hands each line of its
// content to onLine (the last one too). With `rules`, the groups are applied as they come
// and the lines wrap at the width that the groups before the content give; without, at
// `wrap`. *used is the width they wrapped at: when the groups after the content change it,
// the caller walks again. The count pass and the reader's walks go through here, so that
// they see the same lines.
template <typename OnLine>
[[nodiscard]] int WalkMtext(DxfReadState* state, FileBuff* buffer, MtextGroupRules* rules,
                            double wrap, double* used, OnLine onLine) {
  DxfMtextScanner scanner;
  DxfInitMtextScanner(&scanner, DxfTextCodePage(state));
  int wrapSet = 0;
  int embedded = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (rules != nullptr) rules->Apply(state, group);
    if (group.code == kEmbeddedObject) embedded = 1;
    if (embedded || (group.code != 1 && group.code != 3)) return;
    if (!wrapSet) {
      if (rules != nullptr) wrap = WrapWidth(rules->m->frame);
      DxfWrapMtext(&scanner, wrap);
      wrapSet = 1;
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
  if (!wrapSet && rules != nullptr) wrap = WrapWidth(rules->m->frame);
  *used = wrap;
  int more = 0;
  do {
    more = DxfFinishMtext(&scanner);
    onLine(scanner);
  } while (more);
  return 1;
}

// Hands each line of `content` to onLine (the last one too), wrapped at `wrap` text
// heights.
template <typename OnLine>
void WalkMtextContent(int32_t codePage, const char* content, double wrap, OnLine onLine) {
  DxfMtextScanner scanner;
  DxfInitMtextScanner(&scanner, codePage);
  DxfWrapMtext(&scanner, wrap);
  const size_t n = strnlen(content, kDxfValueSize);
  size_t at = 0;
  while (at < n) {
    at += DxfScanMtext(&scanner, content + at, n - at);
    if (scanner.lineEnded) onLine(scanner);
  }
  int more = 0;
  do {
    more = DxfFinishMtext(&scanner);
    onLine(scanner);
  } while (more);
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
double TextTurn(const DxfMtextFrame& m) {
  double dx = m.direction.x;
  double dy = m.direction.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) {
    return std::isfinite(m.rotation) ? m.rotation : 0.0;
  }
  if (dy == 0.0) return dx > 0.0 ? 0.0 : 180.0;
  if (dx == 0.0) return dy > 0.0 ? 90.0 : 270.0;
  return GvzAtan2Degrees(dy, dx);
}

double LineSpacing(const DxfMtextFrame& m) {
  double factor = m.spacingFactor > 0.0 && std::isfinite(m.spacingFactor) ? m.spacingFactor : 1.0;
  return kLineSpacing * m.height * factor;
}

MtextLayout MakeLayout(const DxfMtextFrame& m, int32_t lineCount, const DxfInsert* placement) {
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
  l.spacing = LineSpacing(m);
  int32_t attachment = m.attachment >= 1 && m.attachment <= 9 ? m.attachment : 1;
  int32_t row = (attachment - 1) / 3;  // 0 top, 1 middle, 2 bottom
  l.column = (attachment - 1) % 3;
  double boxHeight = (lineCount - 1) * l.spacing + m.height;
  l.firstTop = row == 0 ? 0.0 : (row == 1 ? boxHeight * 0.5 : boxHeight);
  return l;
}

// How the lines fill the columns of an MTEXT that holds them all: each column takes the
// lines that fit its height (one at least; all when it has none), and \N begins the next.
// The last column of a given count takes the rest.
class ColumnFlow {
 public:
  explicit ColumnFlow(const DxfMtextFrame& m)
      : c_(m.columns), flows_(m.columns.Used() && c_.embedded) {
    height_ = m.height;
    spacing_ = LineSpacing(m);
  }
  int Flows() const { return flows_; }
  int32_t column() const { return column_; }
  int64_t row() const { return row_; }
  // Moves on past the line just placed.
  void Next(const DxfMtextScanner& line) {
    ++row_;
    if (!flows_) return;
    const int last = c_.count > 0 && column_ + 1 >= c_.count;
    if (!last && (line.columnBreak || row_ >= Capacity(column_))) {
      ++column_;
      row_ = 0;
    }
  }

 private:
  int64_t Capacity(int32_t k) const {
    const double h = c_.type == 2 && !c_.autoHeight ? (k < c_.heightCount ? c_.heights[k] : 0.0)
                                                    : c_.definedHeight;
    if (!(h > 0.0) || !(spacing_ > 0.0)) return INT64_MAX;
    const double rows = std::floor((h - height_) / spacing_) + 1.0;
    if (!(rows >= 1.0)) return 1;
    return rows < 1e18 ? static_cast<int64_t>(rows) : INT64_MAX;
  }

  const DxfMtextColumns& c_;
  int flows_;
  double height_;
  double spacing_;
  int32_t column_ = 0;
  int64_t row_ = 0;
};

// The x of the lines of column k, along the text's x axis: the columns stand side by
// side within a box that the attachment point places as it places one column.
double ColumnX(const DxfMtextFrame& m, const MtextLayout& l, int32_t k, int32_t columns) {
  if (k == 0 && columns <= 1) return 0.0;
  const double w = m.columns.width;
  const double step = w + m.columns.gutter;
  const double total = (columns - 1) * step + w;
  return -l.column * 0.5 * total + k * step + l.column * 0.5 * w;
}

// Line `row` of column `k` as a TEXT record, unless it is empty.
int AddLineRecord(DxfReadState* state, const DxfMtextScanner& line, int64_t row, double x,
                  const DxfMtextFrame& m, const MtextLayout& l, const DxfInsert* placement) {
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

  double top = l.firstTop - static_cast<double>(row) * l.spacing;
  Pnt3d points[2] = {{x, top, l.z}, {x, top, l.z}};
  PlacePoints(points, 2, &l.frame);
  text->colour = static_cast<int32_t>(m.colour);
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
  double left = x + (l.column == 0 ? 0.0 : (l.column == 1 ? -0.5 * width : -width));
  double bottom = top - l.height;
  Pnt3d box[4] = {
      {left, top, 0.0}, {left + width, top, 0.0}, {left, bottom, 0.0}, {left + width, bottom, 0.0}};
  PlacePoints(box, 4, &l.frame);
  ExtendTextExtents(state, points[0], box, 4);
  return 1;
}

// Counts the rows of the tallest column and the columns used of the lines that `walk`
// hands to its callback, laid out in `m`.
template <typename Walk>
int CountRows(const DxfMtextFrame& m, Walk walk, int64_t* rows, int32_t* columns) {
  ColumnFlow counted(m);
  *rows = 0;
  *columns = 1;
  return walk([&](const DxfMtextScanner& line) {
    if (counted.row() + 1 > *rows) *rows = counted.row() + 1;
    *columns = counted.column() + 1;
    counted.Next(line);
  });
}

// The records of the lines that `walk` hands to its callback, laid out in `m` (its
// insertion point and direction world points) with the rows and columns CountRows gave.
template <typename Walk>
int StoreLines(DxfReadState* state, DxfMtextFrame m, const DxfInsert* placement, int64_t rows,
               int32_t columns, Walk walk) {
  // The insertion point and direction are world points; in a plane other than the
  // drawing's the text's axes are laid out in that plane's OCS (its z kept as given).
  DxfInsert plane;
  Pnt3d axes[2] = {m.insertion, m.direction};
  placement = WorldPointsToOcs(m.extrusion, axes, 2, placement, &plane);
  m.insertion = Pnt3d{axes[0].x, axes[0].y, m.insertion.z};
  m.direction = axes[1];
  const MtextLayout layout =
      MakeLayout(m, rows < INT32_MAX ? static_cast<int32_t>(rows) : INT32_MAX, placement);

  ColumnFlow flow(m);
  int result = 1;
  auto addLine = [&](const DxfMtextScanner& line) {
    const double x = ColumnX(m, layout, flow.column(), columns);
    if (result) result = AddLineRecord(state, line, flow.row(), x, m, layout, placement);
    flow.Next(line);
  };
  if (!walk(addLine)) return 0;
  return result;
}

}  // namespace

int DxfMtextColumns::Used() const {
  return (type == 1 || type == 2) && width > 0.0 && std::isfinite(width);
}

int StoreMtextContent(DxfReadState* state, DxfMtextFrame frame, const char* content,
                      const DxfInsert* placement) {
  const int32_t codePage = DxfTextCodePage(state);
  const double wrap = WrapWidth(frame);
  auto walk = [&](auto onLine) {
    WalkMtextContent(codePage, content, wrap, onLine);
    return 1;
  };
  int64_t rows = 0;
  int32_t columns = 1;
  CountRows(frame, walk, &rows, &columns);
  return StoreLines(state, frame, placement, rows, columns, walk);
}

int32_t CountMtextContent(const DxfReadState* state, const DxfMtextFrame& frame,
                          const char* content) {
  int32_t lines = 0;
  WalkMtextContent(DxfTextCodePage(state), content, WrapWidth(frame),
                   [&](const DxfMtextScanner& line) {
                     if (line.lineLength > 0) ++lines;
                   });
  return lines;
}

int CountMtext(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The records: the lines that hold a character, wrapped at the width that the groups
  // 40, 41 and the column groups give; walked again when groups after the content change
  // that width.
  // The content, the height and width, the column groups of an embedded object and of
  // the extended data.
  static constexpr DxfEntityNeeds kNeeds{1, 3, 40, 41, 44, 71, 101, 1000, 1040, 1070};
  DxfCountNeeds needs(copy, kNeeds);
  const uint32_t start = buffer->readPos;
  MtextGroups m(nullptr);
  MtextGroupRules rules(&m, 0);
  int32_t lines = 0;
  auto countLine = [&](const DxfMtextScanner& line) {
    if (line.lineLength > 0) ++lines;
  };
  double used = 0.0;
  if (!WalkMtext(copy, buffer, &rules, 0.0, &used, countLine)) return 0;
  const double wrap = WrapWidth(m.frame);
  if (used != wrap) {
    buffer->readPos = start;
    lines = 0;
    if (!WalkMtext(copy, buffer, nullptr, wrap, &used, countLine)) return 0;
  }
  *records = lines;
  return 1;
}

int ReadMtext(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  // First the groups with the lines' rows, then, from the same groups again, the records;
  // the rows are counted again when groups after the content change the width or lay the
  // lines out in columns.
  const uint32_t start = buffer->readPos;
  MtextGroups m(placement);
  MtextGroupRules rules(&m, 1);
  int64_t rows = 0;
  double used = 0.0;
  if (!WalkMtext(state, buffer, &rules, 0.0, &used, [&](const DxfMtextScanner&) { ++rows; })) {
    return 0;
  }
  m.frame.colour = m.attributes.colour;
  const double wrap = WrapWidth(m.frame);
  auto walk = [&](auto onLine) {
    buffer->readPos = start;
    return WalkMtext(state, buffer, nullptr, wrap, &used, onLine);
  };
  int32_t columns = 1;
  if (used != wrap || ColumnFlow(m.frame).Flows()) {
    if (!CountRows(m.frame, walk, &rows, &columns)) return 0;
  }
  return StoreLines(state, m.frame, placement, rows, columns, walk);
}
