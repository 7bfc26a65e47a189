// The one table of entity kinds. Every per-kind dispatch of the plug-in and of the hosts
// is derived from it: the reader's dispatch by DXF name and the count pass, the builder's
// conversions, the writer's entity writers, and the hosts' names and lists of kinds.
//
// The table names functions only as tokens; each subsystem expands the rows it needs with
// its own macros and declares what they name (reader/DxfReader.h, builder/DxfBuilder.h,
// writer/DxfWriterInternal.h), so this header includes nothing above the records.
//
// KIND(kind, imageKind, name, convert, write): an entity record kind.
//   kind       the DxfEntityKind of the record in the entity table
//   imageKind  the MetaBlockType of its image record
//   name       what the hosts call it, and the DXF entity the writer writes for it
//   convert    builder:  int convert(const DxfEntity*, VectImageHeader*, int32_t index,
//                                    DrawInfo*);  1, or 0 after an error code was set
//   write      writer:   void write(DxfTextOut&, const MetaBlock*, const char* layer,
//                                   CrdDir);  a failed write stays in the DxfTextOut
// NAME(dxfName, kind, read, count): a DXF entity name that the reader reads. Several
//   names may make records of one kind; a reader may make zero, one or several records
//   of any kinds (kind 0 names none of its own, as INSERT, or records of several kinds).
//   read       reader:   int read(DxfReadState*, FileBuff*, const DxfInsert* placement);
//              on entry the entity's "0" group is current; on return a group of code 0
//              (the next entity's, or one that the walk passes over, as a SEQEND). It
//              takes each record it makes with NewEntity and unlocks the table once per
//              record.
//   count      count pass: int count(DxfReadState* copy, FileBuff*, int32_t* records);
//              walks the same groups as `read` and sets *records to the number of records
//              `read` will make (the records of a nested walk, as an INSERT's block, are
//              added by that walk). CountOneEntity (one record up to the next group
//              of code 0) is the common rule.
//   Whether an entity is drawn (its layer, group 8, visibility, 60, and space, 67) is decided by
//   the walk from what both passes note of the entity's own groups: `read` hands them to
//   the attribute rules (ApplyAttributeGroup), `count` to NoteEntityPlace, the same groups
//   in both; the walk drops the records of an entity that is not drawn. A row that expands
//   a block (INSERT, DIMENSION) asks EntityDropped itself before it expands anything
//   (reader/walk/EntityPlace.h).
//
// A DXF name onto an existing kind is one NAME row, its reader and count function, and its
// test. The reader looks names up in table order, so the names that drawings hold most
// come first, each under its kind; the others follow them all. Names without a row are
// passed over by the entity walk (reader/walk/EntityWalk.h), or drawn from their proxy
// graphics when they carry them.
#pragma once

#include <cstdint>

#include "plugin/DxfEntity.h"
#include "plugin/VectImage.h"

#define GVZ_DXF_KIND_TABLE(KIND, NAME)                                            \
  KIND(kDxf3DFace, kMeta3DFace, "3DFACE", CnvDxf3dFace, WriteDxf3dFace)           \
  NAME("3DFACE", kDxf3DFace, Read3DFace, CountOneEntity)                          \
  KIND(kDxfArc, kMetaArc, "ARC", CnvDxfArc, WriteDxfArc)                          \
  NAME("ARC", kDxfArc, ReadArc, CountOneEntity)                                   \
  KIND(kDxfCircle, kMetaCircle, "CIRCLE", CnvDxfCircle, WriteDxfCircle)           \
  NAME("CIRCLE", kDxfCircle, ReadCircle, CountOneEntity)                          \
  KIND(kDxfLine, kMetaLine, "LINE", CnvDxfLine, WriteDxfLine)                     \
  NAME("LINE", kDxfLine, ReadLine, CountOneEntity)                                \
  KIND(kDxfPoint, kMetaPoint, "POINT", CnvDxfPoint, WriteDxfPoint)                \
  NAME("POINT", kDxfPoint, ReadPoint, CountOneEntity)                             \
  KIND(kDxfPolyline, kMetaPolyline, "POLYLINE", CnvDxfPolyline, WriteDxfPolyline) \
  NAME("POLYLINE", kDxfPolyline, ReadPolyline, CountPolyline)                     \
  NAME("LWPOLYLINE", kDxfPolyline, ReadLwPolyline, CountOneEntity)                \
  NAME("ELLIPSE", kDxfPolyline, ReadEllipse, CountOneEntity)                      \
  NAME("SPLINE", kDxfPolyline, ReadSpline, CountOneEntity)                        \
  NAME("HATCH", kDxfPolyline, ReadHatch, CountHatch)                              \
  NAME("LEADER", kDxfPolyline, ReadLeader, CountLeader)                           \
  KIND(kDxfSolid, kMetaSolid, "SOLID", CnvDxfSolid, WriteDxfSolid)                \
  NAME("SOLID", kDxfSolid, ReadSolid, CountOneEntity)                             \
  KIND(kDxfText, kMetaText, "TEXT", CnvDxfText, WriteDxfText)                     \
  NAME("TEXT", kDxfText, ReadText, CountOneEntity)                                \
  NAME("ATTRIB", kDxfText, ReadAttrib, CountAttrib)                               \
  NAME("MTEXT", kDxfText, ReadMtext, CountMtext)                                  \
  NAME("INSERT", 0, ReadInsertEntity, CountInsertEntity)                          \
  NAME("DIMENSION", 0, ReadDimension, CountDimension)                             \
  NAME("3DLINE", kDxfLine, ReadLine, CountOneEntity)                              \
  NAME("RAY", kDxfLine, ReadRay, CountOneEntity)                                  \
  NAME("XLINE", kDxfLine, ReadXline, CountOneEntity)                              \
  NAME("TRACE", kDxfSolid, ReadSolid, CountOneEntity)                             \
  NAME("MESH", kDxf3DFace, ReadMesh, CountMesh)                                   \
  NAME("ATTDEF", kDxfText, ReadAttdef, CountAttdef)                               \
  NAME("IMAGE", kDxfPolyline, ReadImage, CountOneEntity)                          \
  NAME("WIPEOUT", kDxfPolyline, ReadWipeout, CountOneEntity)                      \
  NAME("PDFUNDERLAY", kDxfPolyline, ReadUnderlay, CountUnderlay)                  \
  NAME("DWFUNDERLAY", kDxfPolyline, ReadUnderlay, CountUnderlay)                  \
  NAME("DGNUNDERLAY", kDxfPolyline, ReadUnderlay, CountUnderlay)                  \
  NAME("OLE2FRAME", kDxfPolyline, ReadOle2Frame, CountOneEntity)                  \
  NAME("MLINE", kDxfPolyline, ReadMline, CountMline)                              \
  NAME("HELIX", kDxfPolyline, ReadHelix, CountOneEntity)                          \
  NAME("ACAD_PROXY_ENTITY", 0, ReadProxyEntity, CountProxyEntity)                 \
  NAME("ACAD_TABLE", 0, ReadAcadTable, CountAcadTable)                            \
  NAME("ARC_DIMENSION", 0, ReadDimension, CountDimension)                         \
  NAME("LARGE_RADIAL_DIMENSION", 0, ReadDimension, CountDimension)                \
  NAME("MULTILEADER", 0, ReadMleader, CountMleader)                               \
  NAME("MLEADER", 0, ReadMleader, CountMleader)

// Expands a column of the table to nothing.
#define GVZ_DXF_SKIP_ROW(...)

// The record kinds as data, for whoever dispatches on them or lists them: in table order,
// which is the order of their numbers.
struct DxfKindRow {
  uint8_t kind;       // DxfEntityKind
  int32_t imageKind;  // MetaBlockType
  const char* name;
};
#define GVZ_DXF_KIND_DATA(kind, imageKind, name, convert, write) {kind, imageKind, name},
inline constexpr DxfKindRow kDxfKindRows[] = {
    GVZ_DXF_KIND_TABLE(GVZ_DXF_KIND_DATA, GVZ_DXF_SKIP_ROW)};
#undef GVZ_DXF_KIND_DATA
inline constexpr int kDxfKindCount = sizeof kDxfKindRows / sizeof kDxfKindRows[0];

// The DXF names the reader reads, as data (a host may list what was passed over).
struct DxfNameData {
  const char* dxfName;
  uint8_t kind;  // the kind of the records it makes, 0 when none of its own
};
#define GVZ_DXF_NAME_DATA(dxfName, kind, read, count) {dxfName, kind},
inline constexpr DxfNameData kDxfNameRows[] = {
    GVZ_DXF_KIND_TABLE(GVZ_DXF_SKIP_ROW, GVZ_DXF_NAME_DATA)};
#undef GVZ_DXF_NAME_DATA

// An image record is numbered 1000 + the kind of the entity it was made from.
#define GVZ_DXF_CHECK_KIND(kind, imageKind, name, convert, write) \
  static_assert(imageKind == 1000 + kind, "image kind of " name);
GVZ_DXF_KIND_TABLE(GVZ_DXF_CHECK_KIND, GVZ_DXF_SKIP_ROW)
#undef GVZ_DXF_CHECK_KIND
