// The kit's vector image: a 284-byte header followed by one 1060-byte MetaBlock per
// entity. The layout is an interface shared with the kit and the host: every offset,
// size and reserved byte is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/Pnt3d.h"

#pragma pack(push, 4)

struct LogPen {
  int32_t style;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  int32_t widthX;
  int32_t widthY;
  uint32_t colour;  // COLORREF 0x00BBGGRR
};

struct LogBrush {
  int32_t style;    // 0 solid, 1 hollow
  uint32_t colour;  // COLORREF
  int32_t hatch;
};

struct LogFontA {
  int32_t height;
  int32_t width;
  int32_t escapement;   // tenths of a degree
  int32_t orientation;  // tenths of a degree
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;  // 128: Shift-JIS
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];
};

// The kit's drawing attributes, 168 bytes.
struct DrawInfo {
  LogPen pen;               // 0x00
  unsigned char kit10[12];  // 0x10 kit's
  LogBrush brush;           // 0x1C
  LogFontA font;            // 0x28
  int32_t bkMode;           // 0x64
  unsigned char kit68[12];  // 0x68 kit's
  uint32_t textColor;       // 0x74 COLORREF
  uint32_t bkColor;         // 0x78 COLORREF
  unsigned char kit7C[4];   // 0x7C kit's
  int32_t textAlign;        // 0x80 text-alignment flags
  unsigned char kit84[12];  // 0x84 kit's
  int32_t reserved90[2];    // 0x90 set to 0 by the builder
  double textHeight;        // 0x98 text height in drawing units, negative magnitude
  double reservedA0;        // 0xA0 set to 0.0 by the builder
};

// Drawing units to device pixels: device = offset + scale * drawing.
struct CrdMap {
  double scaleX;          // 0x00
  double scaleY;          // 0x08 negative: device y grows downwards
  double offsetX;         // 0x10
  double offsetY;         // 0x18
  double width;           // 0x20 W
  double height;          // 0x28 H
  int32_t reserved30[2];  // 0x30 zero
};

// How the kit's logical space lies over the device (fifteen int32).
struct ViewMapping {
  int32_t reserved[6];   // 0x00 zero
  int32_t mapMode;       // 0x18 kMapModeAnisotropic
  int32_t windowExtX;    // 0x1C
  int32_t windowExtY;    // 0x20
  int32_t viewportExtX;  // 0x24 W
  int32_t viewportExtY;  // 0x28 -H
  int32_t windowOrgX;    // 0x2C 0
  int32_t windowOrgY;    // 0x30 0
  int32_t viewportOrgX;  // 0x34 0
  int32_t viewportOrgY;  // 0x38 H
};

struct RectL {
  int32_t left, top, right, bottom;
};

constexpr int kMetaInlinePoints = 24;
constexpr int kMetaParamsSize = 48;

// One drawing record, 1060 bytes.
struct MetaBlock {
  uint32_t blockId;                       // 0x000 kit's; passed to CnvOrglToDraw
  unsigned char kit004[16];               // 0x004 kit's
  int32_t blockType;                      // 0x014 1000 + entity kind
  DrawInfo drawInfo;                      // 0x018 DrawInfo as it stood when made
  int32_t pointCount;                     // 0x0C0
  Pnt3d points[kMetaInlinePoints];        // 0x0C4 inline points, when pointCount <= 24
  unsigned char kit304[4];                // 0x304 kit's
  void* paraMem;                          // 0x308 parameter memory, or 0
  int32_t attachSize;                     // 0x30C attached block size, POLYLINE and TEXT
  void* attachData;                       // 0x310 attached block, POLYLINE and TEXT
  unsigned char params[kMetaParamsSize];  // 0x314 twelve int32, or the inline text block
  double thickness;                       // 0x344 group 39 of ARC, CIRCLE, LINE, POINT, SOLID
  double angle;                           // 0x34C angle of a POINT
  int32_t drawKind;                       // 0x354 EMF record type that renders the record
  int32_t drawCount;                      // 0x358 equal to pointCount
  unsigned char kit35C[200];              // 0x35C kit's
};

// The image header, 284 bytes; MetaBlock i follows at 284 + 1060 * i.
struct VectImageHeader {
  char tag[12];           // 0x00 "VECTOR_DXF" and NUL; byte 11 stays 0
  RectL boundsRect;       // 0x0C 0, 0, W-1, H-1
  RectL frameRect;        // 0x1C 0, 0, R((W-1)k), R((H-1)k)
  Pnt3d extMin;           // 0x2C
  Pnt3d extMax;           // 0x44
  CrdMap crdMap;          // 0x5C
  CrdMap crdMapCopy;      // 0x94 byte copy of crdMap
  int32_t blockCount;     // 0xCC number of records
  int32_t reservedD0[4];  // 0xD0 zero
  ViewMapping viewMap;    // 0xE0
};

// Coordinate-direction value that GetCrdDirFromMap fills and CnvCrdToAng takes.
struct CrdDir {
  int32_t dirX;
  int32_t dirY;
};

#pragma pack(pop)

// The mapping mode of every image: anisotropic, the logical axes scaled each on its own.
constexpr int32_t kMapModeAnisotropic = 8;

constexpr char kVectImageTag[] = "VECTOR_DXF";
constexpr uint32_t kVectHeaderSize = 284;
constexpr uint32_t kMetaBlockSize = 1060;

// Record types: 1000 + entity kind.
enum MetaBlockType : int32_t {
  kMeta3DFace = 1001,
  kMetaArc = 1002,
  kMetaCircle = 1003,
  kMetaLine = 1004,
  kMetaPoint = 1005,
  kMetaPolyline = 1006,
  kMetaSolid = 1007,
  kMetaText = 1008,
};

// Enhanced Metafile record types used as drawKind.
enum EmfRecordType : int32_t {
  kEmrPolygon = 3,
  kEmrPolyline = 4,
  kEmrSetPixelV = 15,
  kEmrEllipse = 42,
  kEmrArc = 45,
  kEmrLineTo = 54,
  kEmrExtTextOutA = 83,
};

// Parameter memory kinds of AllocParaMem.
enum ParaMemKind : int32_t {
  kParaDrawPoints = 1,  // the kit's own drawing points
  kParaPoints = 3,      // Pnt3d points
  kParaTextBlock = 4,   // a text block of count bytes
};

// Record i of an image whose header is at `header`.
inline MetaBlock* MetaBlockAt(VectImageHeader* header, int32_t i) {
  return reinterpret_cast<MetaBlock*>(reinterpret_cast<unsigned char*>(header) + kVectHeaderSize +
                                      kMetaBlockSize * static_cast<uint32_t>(i));
}
inline const MetaBlock* MetaBlockAt(const VectImageHeader* header, int32_t i) {
  return reinterpret_cast<const MetaBlock*>(reinterpret_cast<const unsigned char*>(header) +
                                            kVectHeaderSize +
                                            kMetaBlockSize * static_cast<uint32_t>(i));
}

static_assert(sizeof(LogPen) == 16, "LOGPEN");
static_assert(sizeof(LogBrush) == 12, "LOGBRUSH");
static_assert(sizeof(LogFontA) == 60, "LOGFONTA");
static_assert(offsetof(LogFontA, charSet) == 23, "LOGFONTA charset");
static_assert(offsetof(LogFontA, pitchAndFamily) == 27, "LOGFONTA pitch and family");
static_assert(offsetof(LogFontA, faceName) == 28, "LOGFONTA face name");
static_assert(sizeof(DrawInfo) == 168, "DrawInfo");
static_assert(offsetof(DrawInfo, pen) == 0x00, "DrawInfo pen");
static_assert(offsetof(DrawInfo, brush) == 0x1C, "DrawInfo brush");
static_assert(offsetof(DrawInfo, font) == 0x28, "DrawInfo font");
static_assert(offsetof(DrawInfo, bkMode) == 0x64, "DrawInfo bkMode");
static_assert(offsetof(DrawInfo, textColor) == 0x74, "DrawInfo textColor");
static_assert(offsetof(DrawInfo, bkColor) == 0x78, "DrawInfo bkColor");
static_assert(offsetof(DrawInfo, textAlign) == 0x80, "DrawInfo textAlign");
static_assert(offsetof(DrawInfo, reserved90) == 0x90, "DrawInfo reserved 0x90");
static_assert(offsetof(DrawInfo, textHeight) == 0x98, "DrawInfo textHeight");
static_assert(offsetof(DrawInfo, reservedA0) == 0xA0, "DrawInfo reserved 0xA0");
static_assert(sizeof(CrdMap) == 56, "CrdMap");
static_assert(offsetof(CrdMap, width) == 0x20, "CrdMap width");
static_assert(offsetof(CrdMap, reserved30) == 0x30, "CrdMap reserved");
static_assert(sizeof(ViewMapping) == 60, "ViewMapping");
static_assert(offsetof(ViewMapping, mapMode) == 0x18, "ViewMapping mapMode");
static_assert(offsetof(ViewMapping, viewportOrgY) == 0x38, "ViewMapping viewportOrgY");
static_assert(sizeof(MetaBlock) == 1060, "MetaBlock");
static_assert(offsetof(MetaBlock, blockType) == 0x014, "MetaBlock blockType");
static_assert(offsetof(MetaBlock, drawInfo) == 0x018, "MetaBlock drawInfo");
static_assert(offsetof(MetaBlock, pointCount) == 0x0C0, "MetaBlock pointCount");
static_assert(offsetof(MetaBlock, points) == 0x0C4, "MetaBlock points");
static_assert(offsetof(MetaBlock, paraMem) == 0x308, "MetaBlock paraMem");
static_assert(offsetof(MetaBlock, attachSize) == 0x30C, "MetaBlock attachSize");
static_assert(offsetof(MetaBlock, attachData) == 0x310, "MetaBlock attachData");
static_assert(offsetof(MetaBlock, params) == 0x314, "MetaBlock params");
static_assert(offsetof(MetaBlock, thickness) == 0x344, "MetaBlock thickness");
static_assert(offsetof(MetaBlock, angle) == 0x34C, "MetaBlock angle");
static_assert(offsetof(MetaBlock, drawKind) == 0x354, "MetaBlock drawKind");
static_assert(offsetof(MetaBlock, drawCount) == 0x358, "MetaBlock drawCount");
static_assert(offsetof(MetaBlock, kit35C) == 0x35C, "MetaBlock kit tail");
static_assert(sizeof(VectImageHeader) == 284, "image header");
static_assert(offsetof(VectImageHeader, boundsRect) == 0x0C, "header boundsRect");
static_assert(offsetof(VectImageHeader, frameRect) == 0x1C, "header frameRect");
static_assert(offsetof(VectImageHeader, extMin) == 0x2C, "header extMin");
static_assert(offsetof(VectImageHeader, extMax) == 0x44, "header extMax");
static_assert(offsetof(VectImageHeader, crdMap) == 0x5C, "header crdMap");
static_assert(offsetof(VectImageHeader, crdMapCopy) == 0x94, "header crdMapCopy");
static_assert(offsetof(VectImageHeader, blockCount) == 0xCC, "header blockCount");
static_assert(offsetof(VectImageHeader, reservedD0) == 0xD0, "header reserved");
static_assert(offsetof(VectImageHeader, viewMap) == 0xE0, "header viewMap");
static_assert(sizeof(CrdDir) == 8, "direction value");
static_assert(offsetof(LogPen, colour) == 0x0C, "LOGPEN colour");
static_assert(offsetof(LogBrush, colour) == 4 && offsetof(LogBrush, hatch) == 8, "LOGBRUSH");
static_assert(offsetof(LogFontA, escapement) == 8 && offsetof(LogFontA, orientation) == 12 &&
                  offsetof(LogFontA, weight) == 16 && offsetof(LogFontA, italic) == 20,
              "LOGFONTA fields");
static_assert(offsetof(DrawInfo, kit10) == 0x10 && offsetof(DrawInfo, kit68) == 0x68 &&
                  offsetof(DrawInfo, kit7C) == 0x7C && offsetof(DrawInfo, kit84) == 0x84,
              "DrawInfo kit bytes");
static_assert(offsetof(CrdMap, scaleY) == 0x08 && offsetof(CrdMap, offsetX) == 0x10 &&
                  offsetof(CrdMap, offsetY) == 0x18 && offsetof(CrdMap, height) == 0x28,
              "CrdMap fields");
static_assert(offsetof(ViewMapping, windowExtX) == 0x1C &&
                  offsetof(ViewMapping, windowExtY) == 0x20 &&
                  offsetof(ViewMapping, viewportExtX) == 0x24 &&
                  offsetof(ViewMapping, viewportExtY) == 0x28 &&
                  offsetof(ViewMapping, windowOrgX) == 0x2C &&
                  offsetof(ViewMapping, windowOrgY) == 0x30 &&
                  offsetof(ViewMapping, viewportOrgX) == 0x34,
              "ViewMapping fields");
static_assert(offsetof(MetaBlock, kit004) == 0x004 && offsetof(MetaBlock, kit304) == 0x304,
              "MetaBlock kit bytes");
// Where the writer finds the attributes inside a record.
static_assert(offsetof(MetaBlock, drawInfo) + offsetof(DrawInfo, pen) == 0x18 &&
                  offsetof(MetaBlock, drawInfo) + offsetof(DrawInfo, pen.colour) == 0x24 &&
                  offsetof(MetaBlock, drawInfo) + offsetof(DrawInfo, textColor) == 0x8C &&
                  offsetof(MetaBlock, drawInfo) + offsetof(DrawInfo, textHeight) == 0xB0,
              "attributes inside a record");
static_assert(offsetof(VectImageHeader, tag) == 0x00, "header tag");
