// Records of the reading side: the group, the kit's file buffer and file information,
// layers, blocks, the INSERT placement and the state of one load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/GlobalMemory.h"
#include "plugin/DxfBinaryForm.h"
#include "plugin/DxfLimits.h"
#include "plugin/Pnt3d.h"

#pragma pack(push, 4)

constexpr int kDxfValueSize = 4096;  // a group value: 4095 characters and a NUL

// The group read last.
struct DxfGroup {
  int32_t code;               // group code
  char value[kDxfValueSize];  // value line as the kit returned it, NUL-terminated
  // 1 when `real` is the group's real: DxfToReal(value), converted before (a group replayed
  // from the block cache), or the real of a binary group, whose value is then empty; 0
  // when the value was not converted.
  int32_t realKnown;
  double real;
};
static_assert(sizeof(DxfGroup) == 4112, "DxfGroup");

// The kit's in-memory copy of a file: six 32-bit words. A byte copy reads the same data
// with a read position of its own.
struct FileBuff {
  const char* data;     // 0: the file's bytes; 0 when nothing was read
  uint32_t size;        // 4: kit's: number of bytes in data
  uint32_t readPos;     // 8: byte offset of the next line to read
  uint32_t groupStart;  // 12: readPos at which the current group began (ReadGroup only)
  uint32_t kitWord4;    // 16: kit's
  uint32_t kitWord5;    // 20: kit's
};
static_assert(sizeof(FileBuff) == 24, "FileBuff is six 32-bit words");
static_assert(offsetof(FileBuff, data) == 0, "FileBuff data");
static_assert(offsetof(FileBuff, readPos) == 8, "FileBuff readPos");
static_assert(offsetof(FileBuff, groupStart) == 12, "FileBuff groupStart");

// The kit's file-information record; the plug-in writes only the fields named here.
struct FileInfo {
  uint16_t word0;         // 0: 0
  uint16_t callerWord2;   // 2: left as the caller had it
  int32_t zero[6];        // 4..27: 0 each
  uint16_t kind;          // 28: kFileInfoKindDxf
  uint16_t word30;        // 30: 0
  uint16_t word32;        // 32: 1
  uint16_t callerWord34;  // 34: left as the caller had it
  uint32_t fileSize;      // 36: the file's size in bytes
};
// The kind that FileInfo gives a DXF file of this plug-in (its other words are the kit's).
constexpr uint16_t kFileInfoKindDxf = 22;
static_assert(sizeof(FileInfo) == 40, "FileInfo");
static_assert(offsetof(FileInfo, zero) == 4, "FileInfo zero words");
static_assert(offsetof(FileInfo, kind) == 28, "FileInfo offset 28");
static_assert(offsetof(FileInfo, word30) == 30, "FileInfo offset 30");
static_assert(offsetof(FileInfo, word32) == 32, "FileInfo offset 32");
static_assert(offsetof(FileInfo, fileSize) == 36, "FileInfo offset 36");

constexpr int kDxfLayerNameSize = 256;  // 255 characters and a NUL

// One record of the layer table.
struct DxfLayer {
  char name[kDxfLayerNameSize];  // layer name (group 2), at most 255 characters
  int32_t colourNumber;          // group 62 as read, not mapped; negative when switched off
  int32_t lineType;              // line-type number 0..24 of group 6
  int32_t flags;                 // group 70: bit 1 frozen
  int32_t trueColourGiven;       // 1 when group 420 gave trueColour
  uint32_t trueColour;           // RGB, red in the low byte
};
static_assert(sizeof(DxfLayer) == 276, "DxfLayer");

constexpr int32_t kDxfLayerFrozen = 1;  // DxfLayer flags

// One DIMSTYLE entry of the TABLES section: the sizes that a LEADER's arrow takes from it.
struct DxfDimStyle {
  char name[kDxfLayerNameSize];  // group 2, at most 255 characters
  double arrowSize;              // group 41 (DIMASZ); negative when the entry gives none
  double scale;                  // group 40 (DIMSCALE); negative when the entry gives none
};

struct Pnt2d {
  double x;
  double y;
};

// One BLOCK of the BLOCKS section.
struct DxfBlock {
  const char* name;   // first group 2 of the block, in the table's block
  Pnt2d basePoint;    // first groups 10 and 20 of the block
  int32_t entityPos;  // readPos just after the "0"/"BLOCK" group
  // What the count pass found when it first walked the block, so that later INSERTs of
  // it are counted without walking it again (zero until then).
  int32_t counted;     // 1 when the three fields below are the block's
  int32_t records;     // entity records of one expansion, nested INSERTs included
  int32_t expansions;  // INSERTs expanded within one expansion, nested ones included
  int32_t height;      // deepest nesting of INSERTs within it; 0 when it holds none
  // Groups that the reading pass walks for one expansion, nested ones included; 0 when
  // the block makes no records: the reading pass passes over its expansions.
  int64_t groups;
  // 1 once the reading pass expanded the block: a block expanded again is worth caching.
  int32_t expanded;
  // The handle of its block record (the first group 330 of the BLOCK entity, its owner),
  // by which other entities name the block; 0 when it has none.
  uint64_t recordHandle;
};

// An affine map of the plane: x' = xx*x + xy*y + tx, y' = yx*x + yy*y + ty.
struct DxfPlacement {
  double xx, xy, yx, yy;
  double tx, ty;
};

// The placement that every entity reader applies to its points. The first fields are the
// INSERT's own values; `place` is the map they make (composed with every enclosing INSERT),
// and `isIdentity` is 1 when nothing moves, so identity placements leave values bit-exact.
struct DxfInsert {
  int32_t block;  // index of the block that group 2 names; -1 when the table has none
  Pnt2d basePoint;
  Pnt2d insertPoint;
  double xScale;
  double yScale;
  double rotation;  // degrees, counter-clockwise
  DxfPlacement place;
  int32_t isIdentity;
  // What BYBLOCK means for the block's entities: the INSERT's own colour and line type,
  // resolved as an entity's are (0 at top level, where BYBLOCK is as if absent).
  int32_t byBlockGiven;
  uint32_t byBlockColour;
  int32_t byBlockLineType;
  // The layer that the block's entities on layer 0 take, for colour, line type and
  // visibility: the INSERT's own, resolved as an entity's layer is, so through nesting.
  // 0 at top level (and under an INSERT that names no layer), where layer 0 is itself.
  int32_t layerGiven;
  const DxfLayer* layer;  // null: a layer that the table lacks
  // The INSERT's plane and grid (a MINSERT), which `place` does not hold: the OCS of the
  // extrusion at the insertion point's z, and columns x rows cells at the spacings along
  // the turned axes.
  double insertZ;
  Pnt3d extrusion;
  int32_t columns;
  int32_t rows;
  double columnSpacing;
  double rowSpacing;
};

constexpr int kDxfIndexedSections = 4;  // HEADER, TABLES, BLOCKS, ENTITIES

// Where the section searches of one buffer have been: every search walks the groups only
// beyond the furthest point an earlier one reached, and notes on the way where the first
// section of each name the load reads starts (find_section.cpp).
struct DxfSectionIndex {
  const char* data;  // the buffer this index describes (data and size); none while null
  uint32_t size;
  uint32_t frontier;   // readPos up to which the groups were walked, before a group tested
                       // for "0"/"SECTION"
  int32_t ended;       // 1 when the walk reached the end of the data
  uint32_t lastGroup;  // groupStart of the last group read whole, when ended
  int32_t marked;      // 1 once mark was searched for
  uint32_t mark;       // where the bytes "SECTION" next occur at or after the walk, or size
  int32_t known[kDxfIndexedSections];   // 1 when start holds the section's first start
  uint32_t start[kDxfIndexedSections];  // groupStart of its "0"/"SECTION" group
};

// The groups of the inserted blocks' bodies, read once from the file data and replayed
// for every later expansion (reader/blocks/BlockCache.h).
struct DxfBlockCache;

// The MLINESTYLE objects, read at the first MLINE (reader/entities/MlineStyles.h).
struct DxfMlineStyles;

// The group codes whose values a rule of the count pass reads (reader/DxfReader.h).
struct DxfCodeSet;

// A box of the plane grown point by point; `points` is 0 until the first point sets it.
struct DxfBox {
  int32_t points;
  double minX, minY, maxX, maxY;
};

// What the groups of the entity being read say of where it lies, for the walk to drop the
// records of an entity that is not drawn (reader/walk/EntityPlace.h). Set by the attribute
// rules in the reading pass and by the count rules in the count pass.
struct DxfEntityPlace {
  int32_t hiddenLayer;  // 1 when its layer (group 8, or what layer 0 stands for) is off or frozen
  int32_t paperSpace;   // 1 for group 67 = 1
  int32_t invisible;    // 1 for group 60 = 1 (as a block's visibility states set it)
};

// The extents before the first point: empty, so that the first point sets both corners.
constexpr double kDxfEmptyExtentMin = 2147483647.0;
constexpr double kDxfEmptyExtentMax = -2147483648.0;

// The state of one load.
struct DxfReadState {
  bool extentsFromHeader;  // while the extents are the header's $EXTMIN and $EXTMAX
  Pnt3d extMax;            // maximum corner of the extents
  Pnt3d extMin;            // minimum corner of the extents
  // With header extents, what the entities cover (finite points only), to check them
  // against after the ENTITIES section (SettleExtents): the points that the records are
  // drawn from in `shapes`, the estimated spaces of the texts in `texts`, and in
  // `textsOuter` those spaces twice as far from the points the texts are drawn from (what
  // a text may take at the most, whatever its font).
  DxfBox shapes;
  DxfBox texts;
  DxfBox textsOuter;
  int32_t layerCount;      // records in layers
  DxfLayer* layers;        // locked layer table, or null
  int32_t dxfBlockCount;   // records in dxfBlocks
  DxfBlock* dxfBlocks;     // locked block table, or null
  int32_t dimStyleCount;   // records in dimStyles
  DxfDimStyle* dimStyles;  // locked table of the DIMSTYLE entries, or null
  // The header's $DIMASZ and $DIMSCALE, each when dimGiven has its bit (1 and 2).
  double dimArrowSize;
  double dimScale;
  int32_t dimGiven;
  int32_t entityCount;  // records handed out
  HGLOBAL entityTable;  // movable block of entityCapacity DxfEntity records, or null
  int32_t entityCapacity;
  DxfGroup group;  // the current group
  // The table's records, locked once when the table is made and unlocked by the release:
  // the release then reaches every attached block without a lock that could fail.
  unsigned char* entityRecords;
  // INSERT expansion bookkeeping; the count pass works on a copy with its own.
  int32_t insertCount;                      // INSERTs expanded so far in this pass
  int32_t insertDepth;                      // INSERTs being expanded right now
  int32_t insertStack[kDxfMaxInsertDepth];  // block index of each of them, outermost first
  uint32_t loadPoints;  // vertices of the polyline records made so far (kDxfMaxLoadPoints)
  // The reading pass's block cache: one locked block, or null (none yet, or none to be
  // had: the blocks are then read from the file data every time).
  DxfBlockCache* blockCache;
  int32_t blockCacheTried;  // 1 once the cache was asked for
  // What the header says of the texts' encoding (0 when it does not say).
  int32_t acadVersion;  // $ACADVER as a number: 1009 for AC1009
  int32_t dwgCodePage;  // the Windows code page $DWGCODEPAGE names: 1252 for ANSI_1252
  // Where the section searches have been; written by them alone.
  DxfSectionIndex sections;
  // The count pass's scan of the groups (reader/groups/group_scan.cpp): the codes that
  // the count rule at work looks at, null in the reading pass (and in a count through the
  // kit's readers); where the last line it took begins, for the kit's line number (in a
  // binary file the last group's offset).
  const DxfCodeSet* countNeeds;
  uint32_t scanLastLine;
  // Progress while the ENTITIES section is read: reported every kDxfGroupsPerReport
  // groups read or replayed, in both passes, when `reporting` is 1.
  int32_t reporting;
  int32_t groupsToReport;  // groups until the next report
  uint32_t progress;       // the load's progress handle
  int64_t groupsReported;  // groups read up to the last report (DxfGroupsRead)
  // The count pass's foresight of the reading pass's work within INSERT expansions: the
  // groups of all expansions so far (under kDxfMaxExpansionGroups), and, within the walk of
  // a block, what its nested expansions add beyond the groups scanned for them.
  int64_t expansionGroups;
  int64_t walkCorrection;
  // Visibility, set when the ENTITIES section begins (EntityPlace.h): the layer named 0,
  // or null, and 1 when it is hidden; 1 when any layer is hidden; 1 when entities of paper
  // space are drawn (the model space makes no record).
  const DxfLayer* layerZero;
  int32_t zeroHidden;
  int32_t anyLayerHidden;
  int32_t drawPaperSpace;
  DxfEntityPlace place;  // of the entity being read
  // The count pass: the most records that one entity makes, room in the table for the
  // records of an entity that is dropped after it was read.
  int32_t recordSlack;
  // LINE records without ends (RAY, XLINE) read so far: cut at the extents once every
  // other record is read (CutInfiniteLines).
  int32_t infiniteLines;
  // The MLINE styles: a locked block, or null; mlineStylesRead is 1 once they were asked
  // for.
  DxfMlineStyles* mlineStyles;
  int32_t mlineStylesRead;
  // How the file writes its groups (DxfGroupForm: text lines, or one of the binary forms),
  // set once by the load driver.
  int32_t groupForm;
  // How ReadGroup reads when it does not read text lines straight from the file data (a
  // binary file, the count pass's scan, a block cache), or null: whoever sets groupForm,
  // countNeeds or blockCache (a copy of the state among them) calls SelectGroupReader.
  int (*groupReader)(DxfReadState* state, FileBuff* buffer);
  // 1 while groupReader is the reading with a block cache: ReadGroup then replays a cached
  // group itself, without the call.
  int32_t replaysCache;
};

#pragma pack(pop)
