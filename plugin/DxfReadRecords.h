// Records of the reading side: the group, the kit's file buffer and file information,
// layers, blocks, the INSERT placement and the state of one load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/GlobalMemory.h"
#include "plugin/Pnt3d.h"

#pragma pack(push, 4)

constexpr int kDxfValueSize = 4096;  // a group value: 4095 characters and a NUL

// The group read last.
struct DxfGroup {
  int32_t code;               // group code
  char value[kDxfValueSize];  // value line as the kit returned it, NUL-terminated
};
static_assert(sizeof(DxfGroup) == 4100, "DxfGroup");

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
  uint16_t kind;          // 28: 22
  uint16_t word30;        // 30: 0
  uint16_t word32;        // 32: 1
  uint16_t callerWord34;  // 34: left as the caller had it
  uint32_t fileSize;      // 36: the file's size in bytes
};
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
};
static_assert(sizeof(DxfLayer) == 264, "DxfLayer");

constexpr int kDxfBlockNameSize = 33;  // 32 characters and a NUL
constexpr int kDxfMaxBlockName = 32;

struct Pnt2d {
  double x;
  double y;
};

// One BLOCK of the BLOCKS section.
struct DxfBlock {
  char name[kDxfBlockNameSize];  // first group 2 of the block
  Pnt2d basePoint;               // first groups 10 and 20 of the block
  int32_t entityPos;             // readPos just after the "0"/"BLOCK" group
  // What the count pass found when it first walked the block, so that later INSERTs of
  // it are counted without walking it again (zero until then).
  int32_t counted;     // 1 when the three fields below are the block's
  int32_t records;     // entity records of one expansion, nested INSERTs included
  int32_t expansions;  // INSERTs expanded within one expansion, nested ones included
  int32_t height;      // deepest nesting of INSERTs within it; 0 when it holds none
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
  char blockName[kDxfBlockNameSize];
  Pnt2d basePoint;
  Pnt2d insertPoint;
  double xScale;
  double yScale;
  double rotation;  // degrees, counter-clockwise
  DxfPlacement place;
  int32_t isIdentity;
};

constexpr int kDxfMaxInsertDepth = 64;  // nesting limit of INSERT expansion

// The state of one load.
struct DxfReadState {
  int32_t extentsFixed;   // 1 when the header gave usable $EXTMIN and $EXTMAX
  Pnt3d extMax;           // maximum corner of the extents
  Pnt3d extMin;           // minimum corner of the extents
  int32_t layerCount;     // records in layers
  DxfLayer* layers;       // locked layer table, or null
  int32_t dxfBlockCount;  // records in dxfBlocks
  DxfBlock* dxfBlocks;    // locked block table, or null
  int32_t entityCount;    // records handed out
  HGLOBAL entityTable;    // movable block of entityCapacity DxfEntity records, or null
  int32_t entityCapacity;
  DxfGroup group;  // the current group
  // The table's records, locked once when the table is made and unlocked by the release:
  // the release then reaches every attached block without a lock that could fail.
  unsigned char* entityRecords;
  // INSERT expansion bookkeeping; the count pass works on a copy with its own.
  int32_t insertCount;                      // INSERTs expanded so far in this pass
  int32_t insertDepth;                      // INSERTs being expanded right now
  int32_t insertStack[kDxfMaxInsertDepth];  // block index of each of them, outermost first
  // What the header says of the texts' encoding (0 when it does not say).
  int32_t acadVersion;  // $ACADVER as a number: 1009 for AC1009
  int32_t dwgCodePage;  // the Windows code page $DWGCODEPAGE names: 1252 for ANSI_1252
};

#pragma pack(pop)
