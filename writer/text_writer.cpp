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
  const Pnt3d align = DxfTextAtFirstPoint(data->hJustify, data->vJustify) ? p1 : p0;
  const char* style = data->styleName;
  const void* styleEnd = std::memchr(style, '\0', sizeof data->styleName);
  size_t styleLength = styleEnd != nullptr
                           ? static_cast<size_t>(static_cast<const char*>(styleEnd) - style)
                           : sizeof data->styleName;
  const double height = std::fabs(record->drawInfo.textHeight);  // stored negative
  out.Text(0, "TEXT");
  out.Text(8, layer);
  out.Real(39, data->thickness);
  out.Point(10, p0);
  out.Real(40, height);
  out.Text(1, TextOf(record));
  out.Real(50, data->rotation);
  out.Real(41, data->widthFactor);
  out.Real(51, data->obliqueAngle);
  out.Text(7, std::string_view(style, styleLength));
  out.Integer(71, data->generationFlags);
  out.Integer(72, data->hJustify);
  out.Point(11, align);
  out.Integer(73, data->vJustify);
}
