// The DXF reader: groups, sections, the entity table, the entity readers and attributes.
// Every 1/0 function reports exactly one error code before it returns 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "plugin/DxfKinds.h"
#include "plugin/DxfPenStyles.h"
#include "plugin/DxfRecords.h"

// --- groups and sections (group_reader.cpp, binary_groups.cpp, find_section.cpp)
[[nodiscard]] int ReadGroup(DxfReadState* state, FileBuff* buffer);
// Progress while the ENTITIES section is read: a report every kDxfGroupsPerReport groups
// that ReadGroup reads or replays (and ScanGroup scans), so that a stop takes effect
// within a few thousand groups wherever the reading is, with no system call of its own.
constexpr int32_t kDxfGroupsPerReport = 4096;
constexpr int32_t kDxfReadFirstPercent = 0;  // the reading's share of a load's progress
constexpr int32_t kDxfReadLastPercent = 50;
// Counts one group towards the next report; at the report, 1 to go on, or 0 after error 1
// (the user stopped the load).
[[nodiscard]] int ReportReadProgress(DxfReadState* state);
inline int CountGroupForProgress(DxfReadState* state) {
  return --state->groupsToReport > 0 || ReportReadProgress(state);
}
// The groups read (or scanned, or replayed) in the ENTITIES section so far.
inline int64_t DxfGroupsRead(const DxfReadState* state) {
  return state->groupsReported + (kDxfGroupsPerReport - state->groupsToReport);
}
// Chooses how ReadGroup reads (state->groupReader) from the file's form, the count pass's
// scan (countNeeds) and the block cache: call it when one of them changes.
void SelectGroupReader(DxfReadState* state);
// The binary form of the data of a binary file, told by the group after the sentinel, or
// kDxfTextGroups when the sentinel is not whole (the file is then not readable). Notes
// with the kit where its groups begin (0 without a whole sentinel), so that a load that
// reads no group says where it stopped all the same.
int32_t TellBinaryForm(FileBuff* buffer);
// 1 when a binary group can begin at readPos: a byte is left there (a read from 0 begins
// after the sentinel).
int BinaryDataLeft(const FileBuff& buffer);
// Takes the binary group at readPos into `group` and moves readPos past it, noting its
// offset with the kit (NoteDataRead) as the line readers note their lines; groupStart and
// comments are the caller's. A text is kept as the line reader keeps a line, an integer
// becomes its decimal digits, a chunk (310-319, 1004) its hexadecimal digits, and a real
// is kept as read in `real` (realKnown 1, the value empty). Returns kDxfOk, or the code a
// failed read reports without reporting it: kDxfCannotGoOn when the data ends before the
// group does (at the end of the data nothing is noted), kDxfBadFile for a code of no value
// type, whose value cannot be found.
[[nodiscard]] int32_t TakeBinaryGroup(int32_t form, FileBuff* buffer, DxfGroup* group);
[[nodiscard]] int FindSection(DxfReadState* state, const char* name, FileBuff* buffer);
// FindSection for a section that is skipped when absent: the same when it is found; when it
// is absent the same return and error, but the reading may stop short of the end of the data
// (where no further "SECTION" can stand), so the caller must search again before reading on.
[[nodiscard]] int FindOptionalSection(DxfReadState* state, const char* name, FileBuff* buffer);

// Value conversions: leading blanks skipped, longest valid prefix, no number gives 0.
// Never fail and never overflow (saturating for integers, +-inf for huge reals).
double DxfToReal(const char* text);
// The real of a group: DxfToReal of its value, converted once for a group of a cached
// block, or the binary group's real as read. Every real is read through it.
inline double DxfGroupReal(const DxfGroup& group) {
  return group.realKnown ? group.real : DxfToReal(group.value);
}
int32_t DxfToInt(const char* text);

// --- entity table (entity_table.cpp, drawing_extents.cpp, placement.cpp)
[[nodiscard]] DxfEntity* NewEntity(DxfReadState* state);
// The drawing's extents (drawing_extents.cpp). ExtendExtents takes points of the records;
// ExtendTextExtents a text drawn from `anchor` (its record's point) whose space is
// estimated to span the `space` points. SettleExtents, after the ENTITIES section: header
// extents that leave out a point of the records are stale, and the entities give the
// extents instead.
void ExtendExtents(DxfReadState* state, const Pnt3d* points, int n);
void ExtendTextExtents(DxfReadState* state, const Pnt3d& anchor, const Pnt3d* space, int n);
void SettleExtents(DxfReadState* state);
// After SettleExtents: the LINE records of RAYs and XLINEs cut at the extents
// (infinite_lines.cpp).
void CutInfiniteLines(DxfReadState* state);
void Init3DFace(Dxf3DFacePayload* payload);
void InitArc(DxfArcPayload* payload);
void InitCircle(DxfCirclePayload* payload);
void InitLine(DxfLinePayload* payload);
void InitPoint(DxfPointPayload* payload);
void InitSolid(DxfSolidPayload* payload);
void InitInsert(DxfInsert* insert);
void InitPolylineHead(DxfPolylineHead* head);  // read_polyline.cpp
void InitPolyVertex(DxfVertex* vertex);
void InitTextData(DxfTextData* text);  // read_text.cpp
void PlacePoints(Pnt3d* points, int n, const DxfInsert* placement);
// Makes `place` (and isIdentity) from an INSERT's own fields: scale, then turn
// counter-clockwise by rotation, then move: p' = insertPoint + R S (p - basePoint).
void MakePlacement(DxfInsert* insert);
// Composes: afterwards `inner` places a point by itself first, then by `outer`.
void ComposePlacement(DxfInsert* inner, const DxfInsert* outer);

// --- attributes (attributes.cpp)
// The RGB value (red in the low byte) of a colour number of the standard palette, 1 to
// 255 (palette_table.cpp); 0 for every other number.
extern const uint32_t kDxfPalette[256];
uint32_t GetDxfColor(int32_t colourNumber);
// The RGB value of a true colour (group 420: 0x00RRGGBB, the top byte left out).
inline uint32_t DxfTrueColour(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
}
int32_t GetDxfLineTypeNo(const char* name);
// The first layer whose name is the current group's value, or null: one search serves an
// entity's colour and line type alike.
const DxfLayer* FindLayer(const DxfReadState* state);
const DxfLayer* FindDxfLayer(const DxfReadState* state, const char* name);

// --- sections
[[nodiscard]] int ReadHeaderSection(DxfReadState* state, FileBuff* buffer);
[[nodiscard]] int ReadHeaderPoint(DxfReadState* state, Pnt3d* point, FileBuff* buffer);
[[nodiscard]] int ReadTablesSection(DxfReadState* state, FileBuff* buffer);
[[nodiscard]] int ReadLayerTable(DxfReadState* state, FileBuff* buffer);
[[nodiscard]] int ReadDimStyleTable(DxfReadState* state, FileBuff* buffer);
// Copies at most the first 255 characters of a table entry's name, and a NUL.
inline void CopyDxfName(char (&to)[kDxfLayerNameSize], const char* from) {
  const size_t n = strnlen(from, kDxfLayerNameSize - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}
// The first DIMSTYLE entry of the name (compared over its first 255 characters), or null.
const DxfDimStyle* FindDimStyle(const DxfReadState* state, const char* name);
[[nodiscard]] int ReadBlocksSection(DxfReadState* state, FileBuff* buffer);
[[nodiscard]] int ReadEntitiesSection(DxfReadState* state, FileBuff* buffer, uint32_t progress);

// --- count pass (count_entities.cpp, count_insert.cpp, group_scan.cpp)
// A set of group codes (0 to 1071), or every code: those that a count rule looks at.
struct DxfCodeSet {
  static constexpr int32_t kLimit = 1072;
  uint32_t words[(kLimit + 31) / 32] = {};
  int32_t everyCode = 0;
  constexpr DxfCodeSet(std::initializer_list<int32_t> codes) {
    for (int32_t code : codes) {
      if (code >= 0 && code < kLimit) words[code >> 5] |= 1u << (code & 31);
    }
  }
  static constexpr DxfCodeSet Every() {
    DxfCodeSet every{};
    every.everyCode = 1;
    return every;
  }
  constexpr bool Has(int32_t code) const {
    return everyCode != 0 || (static_cast<uint32_t>(code) < static_cast<uint32_t>(kLimit) &&
                              ((words[code >> 5] >> (code & 31)) & 1u) != 0);
  }
  constexpr DxfCodeSet With(std::initializer_list<int32_t> codes) const {
    DxfCodeSet more = *this;
    for (int32_t code : codes) {
      if (code >= 0 && code < kLimit) more.words[code >> 5] |= 1u << (code & 31);
    }
    return more;
  }
};

// The walk between entities looks at the names of code 0 alone; a count rule that does
// not say what it needs sees every group.
inline constexpr DxfCodeSet kDxfNamesOnly{};
inline constexpr DxfCodeSet kDxfEveryCode = DxfCodeSet::Every();

// The codes a count rule of an entity looks at, with those its place is noted from
// (NoteEntityPlace: 60 and 67, and 8 while some layer is hidden).
struct DxfEntityNeeds {
  DxfCodeSet plain;
  DxfCodeSet layered;
  constexpr DxfEntityNeeds(std::initializer_list<int32_t> codes)
      : plain(DxfCodeSet(codes).With({60, 67})), layered(DxfCodeSet(codes).With({8, 60, 67})) {}
};

// The count pass scans the groups from the file data: it finds where each begins and ends
// and reads its code as the kit's readers would, but hands on only the groups that the
// count rule at work looks at, code 0 (which names and ends every entity) and the codes it
// needs, with their values; it passes over all others, so a rule sees them as if they were
// not there. groupStart and readPos are those of the group handed on, as the kit's readers
// would set them. A count rule says what it needs for as long as it runs with a
// DxfCountNeeds (the rules it calls say their own), and sees every group until it does;
// through the kit's readers (countNeeds null) every group comes, and it does nothing.
class DxfCountNeeds {
 public:
  DxfCountNeeds(DxfReadState* copy, const DxfCodeSet& codes)
      : copy_(copy), saved_(copy->countNeeds) {
    if (saved_ != nullptr) copy->countNeeds = &codes;
  }
  DxfCountNeeds(DxfReadState* copy, const DxfEntityNeeds& codes)
      : DxfCountNeeds(copy, copy->anyLayerHidden ? codes.layered : codes.plain) {}
  ~DxfCountNeeds() { copy_->countNeeds = saved_; }
  DxfCountNeeds(const DxfCountNeeds&) = delete;
  DxfCountNeeds& operator=(const DxfCountNeeds&) = delete;

 private:
  DxfReadState* copy_;
  const DxfCodeSet* saved_;
};

// ReadGroup of the count pass (while countNeeds is set): the next group of code 0 or of a
// needed code; 1, or 0 after error 2 at the end of the data, or after error 1 when a
// progress report was refused.
[[nodiscard]] int ScanGroup(DxfReadState* copy, FileBuff* buffer);
// ScanGroup of a binary file: the groups that are passed over are found, not converted.
[[nodiscard]] int ScanBinaryGroup(DxfReadState* copy, FileBuff* buffer);
constexpr uint32_t kDxfNoLineScanned = UINT32_MAX;  // scanLastLine before the first line
// Brings the kit's note of the last line read to the last line the scan took, as if the
// kit had read every line of the scan: the count pass calls it when it ends.
void SyncKitWithScan(const DxfReadState* copy, FileBuff* buffer);

// How the count pass reads its groups: by the scan (the load's way), or through the kit's
// readers with every value (a reference for tests: the same counts, the same failures).
enum DxfCountReading : int { kDxfCountByScan = 0, kDxfCountThroughKit = 1 };
// Returns 1 with *count set, or 0 after an error code was set.
[[nodiscard]] int CountEntities(DxfReadState* state, FileBuff buffer, int32_t* count,
                                DxfCountReading reading = kDxfCountByScan);
// Counts the records of an INSERT's block, nested INSERTs included, into the copy's
// entityCount; on return readPos is set back to the group that ended the INSERT.
[[nodiscard]] int CountInsert(DxfReadState* copy, FileBuff* buffer);

// --- entity readers and count rules: one of each per name of the table of kinds
// (plugin/DxfKinds.h says what they do).
#define GVZ_DXF_DECLARE_NAME(dxfName, kind, read, count)                                     \
  [[nodiscard]] int read(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement); \
  [[nodiscard]] int count(DxfReadState* copy, FileBuff* buffer, int32_t* records);
GVZ_DXF_KIND_TABLE(GVZ_DXF_SKIP_ROW, GVZ_DXF_DECLARE_NAME)
#undef GVZ_DXF_DECLARE_NAME

// INSERT expansion: reads the INSERT's groups and its block's entities, placed by the
// INSERT and then by `outer` (the placement of the block that holds the INSERT, the
// identity at top level). On return the block's ENDBLK is current and readPos is set back
// to the group that ended the INSERT.
[[nodiscard]] int ReadInsert(DxfReadState* state, FileBuff* buffer, const DxfInsert* outer);

int SameXY(const Pnt3d* p, const Pnt3d* q);
[[nodiscard]] int GetArcBounds(double cx, double cy, double radius, double startAngle,
                               double endAngle, Pnt3d out[2]);

// The row of the DXF name `name`, or null when the reader passes the name over.
struct DxfNameRow {
  const char* dxfName;
  int (*read)(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement);
  int (*count)(DxfReadState* copy, FileBuff* buffer, int32_t* records);
};
const DxfNameRow* FindDxfName(const char* name);
// The row of every name without one: passed over, or drawn from its proxy graphics when it
// holds them (read_proxy.cpp).
const DxfNameRow& UnreadDxfName();
// Fails with error 6 when an entity from index `first` on holds a value that is not
// finite, or the box of its circle is not (finite_entity.cpp); 1 otherwise.
[[nodiscard]] int CheckEntitiesFinite(DxfReadState* state, int32_t first);
