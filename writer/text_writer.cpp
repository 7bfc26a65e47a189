// TEXT, from the record's points and height and the text data block attached to it.
#include <cmath>
#include <cstring>
#include <string_view>

#include "writer/DxfWriterInternal.h"

namespace {

// The characters of a record's text block: up to the first NUL, at most as many as its
// length word gives, and never past the end of the block.
std::string_view TextOf(const MetaBlock* record) {
  std::string_view chars;
  if (record->paraMem != nullptr) {
    const auto* block = static_cast<const unsigned char*>(record->paraMem);
    int32_t length = 0;
    if (DxfReadableBytes(block, sizeof length) < sizeof length) return {};
    std::memcpy(&length, block, sizeof length);
    if (length <= 0) return {};
    chars = TextBlockChars(block, DxfReadableBytes(block, int64_t{kTextBlockHead} + length));
  } else {
    chars = TextBlockChars(record->params, kMetaParamsSize);
  }
  size_t nul = chars.find('\0');
  return nul == std::string_view::npos ? chars : chars.substr(0, nul);
}

}  // namespace

void WriteDxfText(DxfTextOut& out, const MetaBlock* record, const char* layer, CrdDir) {
  if (DxfReadableBytes(record->attachData, record->attachSize) < sizeof(DxfTextData)) return;
  const auto* data = static_cast<const DxfTextData*>(record->attachData);
  const Pnt3d p0 = record->points[0];
  const Pnt3d p1 = record->points[1];
  // Without justification the alignment point is the second point; otherwise P0 holds it.
  const Pnt3d align = data->hJustify == 0 && data->vJustify == 0 ? p1 : p0;
  const char* style = data->styleName;
  const void* styleEnd = std::memchr(style, '\0', sizeof data->styleName);
  size_t styleLength = styleEnd != nullptr
                           ? static_cast<size_t>(static_cast<const char*>(styleEnd) - style)
                           : sizeof data->styleName;
  const double height = std::fabs(record->drawInfo.textHeight);  // stored negative
  out.Write("  0\nTEXT\n");
  out.Write("  8\n%s\n", layer);
  out.Write(" 39\n%f\n", data->thickness);
  out.Write(" 10\n%f\n", p0.x);
  out.Write(" 20\n%f\n", p0.y);
  out.Write(" 30\n%f\n", p0.z);
  out.Write(" 40\n%f\n", height);
  out.Write("  1\n%s\n", TextOf(record));
  out.Write(" 50\n%f\n", data->rotation);
  out.Write(" 41\n%f\n", data->widthFactor);
  out.Write(" 51\n%f\n", data->obliqueAngle);
  out.Write("  7\n%s\n", std::string_view(style, styleLength));
  out.Write(" 71\n%d\n", data->generationFlags);
  out.Write(" 72\n%d\n", data->hJustify);
  out.Write(" 11\n%f\n", align.x);
  out.Write(" 21\n%f\n", align.y);
  out.Write(" 31\n%f\n", align.z);
  out.Write(" 73\n%d\n", data->vJustify);
}
