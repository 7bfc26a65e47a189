// The image as JSON, one record a line: only values of the layout, never an address, so
// that two loads of one drawing give the same text.
#include "tools/gvzdxf/ImageJson.h"

#include <cstring>

#include "plugin/DxfAttachData.h"
#include "plugin/ImageLayout.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/JsonWriter.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

// Each point is a bare array in the order x, y, z, the one form used for extents, record points
// and text points alike.
void WritePoint(JsonWriter* json, const Pnt3d& p) {
  json->BeginArray().Number(p.x).Number(p.y).Number(p.z).EndArray();
}

// With n of 0 the loop is skipped and an empty array is still written, so a key put before the
// call always gets its value.
void WriteInts(JsonWriter* json, const int32_t* values, int n) {
  json->BeginArray();
  for (int i = 0; i < n; ++i) json->Int(values[i]);
  json->EndArray();
}

// Adds one "header" key to the object the caller has open. Counts and extents are written as
// stored, without being checked against the records, so blockCount here can be larger than the
// number of records ImageJson lists.
void WriteHeader(JsonWriter* json, const VectImageHeader& h) {
  json->Key("header").BeginObject();
  // strnlen stops at the size of the field, so a tag that fills it without a closing zero is still
  // read within bounds.
  json->Key("tag").String(std::string(h.tag, strnlen(h.tag, sizeof h.tag)));
  json->Key("boundsRect");
  // The rectangle is copied field by field into an array so that WriteInts can print it; readers
  // of the JSON rely on the order left, top, right, bottom.
  const int32_t bounds[4] = {h.boundsRect.left, h.boundsRect.top, h.boundsRect.right,
                             h.boundsRect.bottom};
  WriteInts(json, bounds, 4);
  json->Key("frameRect");
  const int32_t frame[4] = {h.frameRect.left, h.frameRect.top, h.frameRect.right,
                            h.frameRect.bottom};
  WriteInts(json, frame, 4);
  json->Key("extMin");
  WritePoint(json, h.extMin);
  json->Key("extMax");
  WritePoint(json, h.extMax);
  json->Key("crdMap").BeginObject();
  json->Key("scaleX").Number(h.crdMap.scaleX).Key("scaleY").Number(h.crdMap.scaleY);
  json->Key("offsetX").Number(h.crdMap.offsetX).Key("offsetY").Number(h.crdMap.offsetY);
  json->Key("width").Number(h.crdMap.width).Key("height").Number(h.crdMap.height);
  json->EndObject();
  // The second map is reduced to one flag. The comparison is by bytes, not by value: 0.0 against
  // -0.0 counts as different.
  json->Key("crdMapCopyEqual").Bool(std::memcmp(&h.crdMap, &h.crdMapCopy, sizeof h.crdMap) == 0);
  json->Key("blockCount").Int(h.blockCount);
  const ViewMapping& v = h.viewMap;
  json->Key("viewMap").BeginObject();
  json->Key("mapMode").Int(v.mapMode);
  const int32_t windowExt[2] = {v.windowExtX, v.windowExtY};
  const int32_t viewportExt[2] = {v.viewportExtX, v.viewportExtY};
  const int32_t windowOrg[2] = {v.windowOrgX, v.windowOrgY};
  const int32_t viewportOrg[2] = {v.viewportOrgX, v.viewportOrgY};
  json->Key("windowExt");
  WriteInts(json, windowExt, 2);
  json->Key("viewportExt");
  WriteInts(json, viewportExt, 2);
  json->Key("windowOrg");
  WriteInts(json, windowOrg, 2);
  json->Key("viewportOrg");
  WriteInts(json, viewportOrg, 2);
  json->EndObject();
  json->EndObject();
}

// A summary of the attached data block, read only as far as its size allows.
void WriteAttached(JsonWriter* json, const MetaBlock& r, int codePage) {
  // Without data the "attach" key is left out altogether rather than written empty. Turning away
  // sizes of zero and below also keeps the cast to unsigned that follows from making a huge size
  // out of a negative one.
  if (r.attachData == nullptr || r.attachSize <= 0) return;
  uint32_t size = static_cast<uint32_t>(r.attachSize);
  json->Key("attach").BeginObject().Key("size").Int(r.attachSize);
  // The block is untyped bytes, so the record's blockType decides how it is read, and only once
  // the size covers the structure. A block of another type, or one too short, gives an object with
  // "size" alone.
  if (r.blockType == kMetaPolyline && size >= kDxfPolyRecordSize) {
    DxfPolylineHead head;
    // Copied out instead of read through a cast pointer, so the block needs no particular
    // alignment; the vertices and the text data below are handled the same way.
    std::memcpy(&head, r.attachData, sizeof head);
    json->Key("colour").String(ColourText(static_cast<uint32_t>(head.colour)));
    json->Key("lineType").Int(head.lineType).Key("flags").Int(head.flags);
    json->Key("vertexCount").Int(head.vertexCount);
    json->Key("meshM").Int(head.meshM).Key("meshN").Int(head.meshN);
    json->Key("startWidth").Number(head.startWidth).Key("endWidth").Number(head.endWidth);
    json->Key("thickness").Number(head.thickness);
    // The vertex records follow the head directly.
    uint32_t room = size / kDxfPolyRecordSize - 1;
    // The count in the head is not relied on: a negative one becomes 0, and a large one is cut to
    // the records that fit behind the head. In a block of five record sizes room is 4, so a
    // vertexCount of 10 yields four bulges, while the "vertexCount" key still shows 10. The size
    // test of this branch makes the quotient at least 1, so taking 1 off for the head cannot wrap
    // around.
    uint32_t n = head.vertexCount > 0 ? static_cast<uint32_t>(head.vertexCount) : 0;
    if (n > room) n = room;
    json->Key("bulges").BeginArray();
    const auto* base = static_cast<const unsigned char*>(r.attachData) + kDxfPolyRecordSize;
    for (uint32_t i = 0; i < n; ++i) {
      DxfVertex vertex;
      std::memcpy(&vertex, base + i * kDxfPolyRecordSize, sizeof vertex);
      json->Number(vertex.bulge);
    }
    json->EndArray();
  } else if (r.blockType == kMetaText && size >= kDxfTextDataSize) {
    DxfTextData text;
    std::memcpy(&text, r.attachData, sizeof text);
    json->Key("colour").String(ColourText(static_cast<uint32_t>(text.colour)));
    json->Key("height").Number(text.height).Key("rotation").Number(text.rotation);
    json->Key("widthFactor").Number(text.widthFactor);
    json->Key("obliqueAngle").Number(text.obliqueAngle);
    json->Key("hJustify").Int(text.hJustify).Key("vJustify").Int(text.vJustify);
    json->Key("firstPoint");
    WritePoint(json, text.firstPoint);
    json->Key("secondPoint");
    WritePoint(json, text.secondPoint);
    // The name ends at its first zero or at the end of the field, whichever comes first, before it
    // is decoded.
    json->Key("style").String(
        DecodeToUtf8(text.styleName, strnlen(text.styleName, sizeof text.styleName), codePage));
  }
  json->EndObject();
}

// Writes one record as one object. The type decides the middle part: a text record gets "text",
// every other one gets "params", since a text record without paraMem keeps its characters in the
// params area, where they would mean nothing as numbers.
void WriteRecord(JsonWriter* json, const MetaBlock& r, int32_t index, int codePage) {
  json->BeginObject();
  json->Key("index").Int(index).Key("type").String(RecordTypeName(r.blockType));
  json->Key("blockType").Int(r.blockType).Key("drawKind").Int(r.drawKind);
  json->Key("pointCount").Int(r.pointCount).Key("drawCount").Int(r.drawCount);
  int32_t count = 0;
  // count is what RecordPoints found readable, so "points" can be shorter than the "pointCount"
  // written above. When it is 0 the pointer may be null, and the loop never touches it.
  const Pnt3d* points = RecordPoints(r, &count);
  json->Key("points").BeginArray();
  for (int32_t i = 0; i < count; ++i) {
    Pnt3d p;
    std::memcpy(&p, points + i, sizeof p);
    WritePoint(json, p);
  }
  json->EndArray();
  json->Key("paraMem").Bool(r.paraMem != nullptr);
  const DrawInfo& d = r.drawInfo;
  json->Key("pen").BeginObject().Key("style").Int(d.pen.style).Key("width").Int(d.pen.widthX);
  json->Key("colour").String(ColourText(d.pen.colour)).EndObject();
  json->Key("brush").BeginObject().Key("style").Int(d.brush.style);
  json->Key("colour").String(ColourText(d.brush.colour)).EndObject();
  if (r.blockType == kMetaText) {
    std::string bytes = RecordTextBytes(r);
    // A code page given by the caller wins; 0 means that it is taken from the character set of the
    // record's own font.
    int page = codePage != 0 ? codePage : DxfCodePageOfCharSet(d.font.charSet);
    json->Key("text").BeginObject();
    json->Key("value").String(DecodeToUtf8(bytes.data(), bytes.size(), page));
    // Counts the stored bytes before decoding, so it can differ from the length of "value" when
    // characters take more than one byte.
    json->Key("length").Int(static_cast<int64_t>(bytes.size()));
    json->Key("colour").String(ColourText(d.textColor));
    json->Key("height").Number(d.textHeight);
    json->Key("escapement").Int(d.font.escapement).Key("orientation").Int(d.font.orientation);
    json->Key("align").Int(d.textAlign).Key("charSet").Int(d.font.charSet);
    json->EndObject();
  } else {
    int32_t params[kParamWordCount];
    for (int k = 0; k < kParamWordCount; ++k) params[k] = GetParamWord(r, k);
    json->Key("params");
    WriteInts(json, params, kParamWordCount);
  }
  json->Key("thickness").Number(r.thickness).Key("angle").Number(r.angle);
  WriteAttached(json, r, codePage);
  json->EndObject();
}

}  // namespace

// The header must not be null, and recordCount must not exceed the records that lie in the image,
// because neither is checked here; LockedImage works out such a count from the size of the block.
// The line breaks sit between records only, which lets two dumps be compared line by line.
std::string ImageJson(const VectImageHeader* header, int32_t recordCount, int codePage) {
  JsonWriter json;
  json.BeginObject().NewLine();
  WriteHeader(&json, *header);
  json.NewLine().Key("records").BeginArray();
  for (int32_t i = 0; i < recordCount; ++i) {
    json.NewLine();
    WriteRecord(&json, *MetaBlockAt(header, i), i, codePage);
  }
  json.NewLine().EndArray().NewLine().EndObject();
  return json.text();
}
