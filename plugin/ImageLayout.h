// The numbers of the vector image and of the kit's interface that the kit, the reader,
// the builder, the writer and the hosts share, each with one name, and the computations
// on the layout that more than one of them makes: the records an image block holds, the
// words of a record's params, a TEXT record's text block, the writer's grid of layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "plugin/VectImage.h"

// What GetVectFileType reports for a file.
enum VectFileType : int32_t {
  kVectFileUnknown = 0,
  kVectFileDxf = 4,        // an ASCII DXF file
  kVectFileBinaryDxf = 5,  // a binary DXF file
};

// Pen styles (LogPen::style).
enum PenStyle : int32_t {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenNull = 5,  // draws no line: the outline of a filled area
};
constexpr int32_t kPenStyleCount = 5;  // the pens of line types, kPenSolid to kPenDashDotDot

// Brush styles (LogBrush::style).
enum BrushStyle : int32_t {
  kBrushSolid = 0,
  kBrushHollow = 1,
};

// Background modes (DrawInfo::bkMode).
enum BackgroundMode : int32_t {
  kBkTransparent = 1,
  kBkOpaque = 2,
};

// Text-alignment flags (DrawInfo::textAlign): a horizontal value plus a vertical one.
enum TextAlignFlags : int32_t {
  kAlignLeft = 0,
  kAlignRight = 2,
  kAlignCentre = 6,
  kAlignHorizontal = 6,  // mask of the horizontal values
  kAlignTop = 0,
  kAlignBottom = 8,
  kAlignBaseline = 24,
  kAlignVertical = 24,  // mask of the vertical values
};

// --- a record's params: word j is the int32 at params + 4 j; words not listed stay 0.

enum ParamWordIndex : int {
  kParamPointColour = 0,  // POINT: its colour (COLORREF)
  kParamLineMark = 0,     // LINE: always kLineMark
  kParamLineType = 2,     // 3DFACE, ARC, CIRCLE, LINE: the line-type number
  kParamEdgeFlags = 3,    // 3DFACE: the invisible-edge flags, bit k for edge k
  // POLYLINE: 1 on the first record of the outline drawn for a HATCH whose pattern is too
  // dense to draw, else 0.
  kParamPatternOutline = 0,
  kParamPageMask = 1,  // POLYLINE: kPageMask for an area filled in the page's colour
};
constexpr int32_t kLineMark = 1;
// The most dashes and dots that the pattern of one HATCH draws (each a LINE or POINT
// record); a pattern that would draw more is drawn as its outline, marked
// kParamPatternOutline.
constexpr int32_t kPatternMaxPieces = 20000;
// A POLYLINE record whose params word kParamPageMask holds this hides what was drawn before
// it (a WIPEOUT): its brush is white, the kit's page, and a host that draws on another page
// fills it in that page's colour instead.
constexpr int32_t kPageMask = 1;
constexpr uint32_t kPageWhite = 0xFFFFFF;
constexpr int kParamWordCount = kMetaParamsSize / 4;
constexpr int kFaceEdgeCount = 4;

inline int32_t GetParamWord(const MetaBlock& record, int word) {
  int32_t value;
  std::memcpy(&value, record.params + 4 * word, sizeof value);
  return value;
}

inline void SetParamWord(MetaBlock* record, int word, int32_t value) {
  std::memcpy(record->params + 4 * word, &value, sizeof value);
}

// --- a TEXT record's text block: a length word, two zero words, then the characters.
// It lies in params when it fits there, else in parameter memory (paraMem).

constexpr int32_t kTextBlockHead = 12;
constexpr int32_t kTextBlockBytesPerChar = 5;  // the size the kit asks for a character

// The size of the text block of a text of `length` characters.
constexpr int32_t TextBlockSize(int32_t length) {
  return kTextBlockHead + kTextBlockBytesPerChar * length;
}

// The characters of a text block of which `blockBytes` bytes can be read: as many as its
// length word gives, never past those bytes; empty for a block without characters.
inline std::string_view TextBlockChars(const unsigned char* block, size_t blockBytes) {
  if (block == nullptr || blockBytes <= static_cast<size_t>(kTextBlockHead)) return {};
  int32_t length;
  std::memcpy(&length, block, sizeof length);
  if (length <= 0) return {};
  size_t n = blockBytes - kTextBlockHead;
  if (static_cast<size_t>(length) < n) n = static_cast<size_t>(length);
  return std::string_view(reinterpret_cast<const char*>(block + kTextBlockHead), n);
}

// --- the image block

// The records of the `announced` ones a header counts that an image block of
// `blockBytes` bytes holds: none for a count of 0 or less or a block shorter than the
// header.
inline int32_t RecordsThatFit(int32_t announced, uint64_t blockBytes) {
  if (announced <= 0 || blockBytes < kVectHeaderSize) return 0;
  uint64_t fits = (blockBytes - kVectHeaderSize) / kMetaBlockSize;
  return static_cast<uint64_t>(announced) < fits ? announced : static_cast<int32_t>(fits);
}

// --- the writer's LAYER table: a grid of one group of layers per pen style, one layer per
// basic colour 1 to 7 in each, so that an entity's layer alone carries both.

constexpr int32_t kDxfLayerColours = 7;
constexpr int32_t kDxfLayerCount = kPenStyleCount * kDxfLayerColours;  // "0" to "34"

// The layer of pen style `penStyle` and basic colour `colour` (1 to 7).
constexpr int32_t DxfLayerNumber(int32_t penStyle, int32_t colour) {
  return penStyle * kDxfLayerColours + colour - 1;
}
