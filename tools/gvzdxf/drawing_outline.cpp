// Reads a drawing's outline through gvzdxf's scanner, with the plug-in's own code where a
// count depends on it: its numbers (DxfToReal, DxfToInt), the MTEXT scanner for the lines
// of an MTEXT and the bulge arcs for the points of a polyline.
#include "tools/gvzdxf/DrawingOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "plugin/DxfAttachData.h"
#include "plugin/DxfKinds.h"
#include "plugin/DxfLimits.h"
#include "plugin/DxfReadRecords.h"
#include "reader/DxfReader.h"
#include "reader/geometry/Flatten.h"
#include "reader/text/MtextScanner.h"
#include "tools/gvzdxf/GroupSource.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

constexpr int32_t kLayerOff = 0;         // a colour number below this
constexpr int32_t kAttribInvisible = 1;  // ATTRIB group 70
constexpr int32_t kSolidFill = 1;        // HATCH group 70
constexpr int32_t kPaperSpace = 1;       // group 67

// The kind of the records an entity of this name makes, 0 for none of its own (the
// MTEXT, HATCH and ATTRIB rules below say how many).
int RecordKind(std::string_view kind) {
  for (const DxfNameData& row : kDxfNameRows) {
    if (kind == row.dxfName) return row.kind;
  }
  return 0;
}

// Codes of coordinates, sizes and spacings; the scales of an INSERT (41 to 43) apart.
bool IsSizeCode(int32_t code) { return code >= 10 && code <= 49 && (code < 41 || code > 43); }
bool IsScaleCode(int32_t code) { return code >= 41 && code <= 43; }

double Real(std::string_view value) { return DxfToReal(std::string(value).c_str()); }
int32_t Int(std::string_view value) { return DxfToInt(std::string(value).c_str()); }

// The points of a 2D polyline as the reader makes them: its vertices, and between two the
// inner points of the arc of the first one's bulge.
class PolylinePoints {
 public:
  void Start() { *this = PolylinePoints(); }
  void SetFlags(int32_t flags) {
    closed_ = (flags & kPolylineClosed) != 0;
    arcs_ = (flags & kPolylineWorldPoints) == 0;
  }
  void Vertex() {
    TakeCurrent();
    current_ = Point{};
    open_ = true;
  }
  void X(double x) { current_.x = x; }
  void Y(double y) { current_.y = y; }
  void Bulge(double bulge) { current_.bulge = bulge; }
  int64_t Total() {
    TakeCurrent();
    if (closed_ && count_ > 0) Segment(previous_, first_);
    return count_ + inner_;
  }

 private:
  struct Point {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
  };
  void TakeCurrent() {
    if (!open_) return;
    open_ = false;
    if (count_ == 0) first_ = current_;
    if (count_ > 0) Segment(previous_, current_);
    previous_ = current_;
    ++count_;
  }
  void Segment(const Point& from, const Point& to) {
    if (!arcs_ || from.bulge == 0.0) return;
    inner_ += MakeBulgeArc(Pnt2d{from.x, from.y}, Pnt2d{to.x, to.y}, from.bulge).chords - 1;
  }
  bool closed_ = false;
  bool arcs_ = true;
  bool open_ = false;
  int64_t count_ = 0;
  int64_t inner_ = 0;
  Point first_;
  Point previous_;
  Point current_;
};

// The records of a HATCH: one for a solid fill, else one per boundary path; the paths are
// as group 91 says, but no more than the groups 92 after it.
class HatchRecords {
 public:
  void Apply(int32_t code, std::string_view value) {
    if (pathsSeen_) {
      if (code == 92 && found_ < announced_) ++found_;
      return;
    }
    if (code == 70 && !fillSeen_) {
      solid_ = Real(value) == kSolidFill;
      fillSeen_ = true;
    } else if (code == 91) {
      const double n = Real(value);
      announced_ = n >= 1.0 && n < 1e9 ? static_cast<int64_t>(n) : 0;
      pathsSeen_ = true;
    }
  }
  int64_t Records() const { return solid_ ? (found_ > 0 ? 1 : 0) : found_; }

 private:
  bool pathsSeen_ = false;
  bool fillSeen_ = false;
  bool solid_ = false;
  int64_t announced_ = 0;
  int64_t found_ = 0;
};

// The lines of an MTEXT that hold a character: the records it makes.
class MtextLines {
 public:
  void Start(int32_t codePage) {
    DxfInitMtextScanner(&scanner_, codePage);
    lines_ = 0;
    embedded_ = false;
  }
  void Apply(int32_t code, std::string_view value) {
    if (code == 101) embedded_ = true;  // what follows belongs to an embedded object
    if (embedded_ || (code != 1 && code != 3)) return;
    const size_t n = strnlen(value.data(), value.size());
    for (size_t at = 0; at < n;) {
      at += DxfScanMtext(&scanner_, value.data() + at, n - at);
      if (scanner_.lineEnded && scanner_.lineLength > 0) ++lines_;
    }
  }
  int64_t Finish() {
    DxfFinishMtext(&scanner_);
    if (scanner_.lineLength > 0) ++lines_;
    return lines_;
  }

 private:
  DxfMtextScanner scanner_;
  int64_t lines_ = 0;
  bool embedded_ = false;
};

class OutlineReader {
 public:
  OutlineReader(DrawingOutline* out, int32_t codePage) : out_(out), codePage_(codePage) {}

  void Take(const ScannedGroup& g) {
    if (sectionName_) {
      sectionName_ = false;
      if (g.code == 2) {
        section_ = std::string(g.value);
        // The first HEADER section is the one the plug-in reads.
        inHeader_ = section_ == "HEADER" && !headerDone_;
        return;
      }
    }
    if (inHeader_) {
      HeaderGroup(g);
      return;
    }
    if (g.code == 0) {
      EndItem();
      StartItem(g);
    } else if (inLayer_) {
      LayerGroup(g);
    } else if (inBlockHead_) {
      OutlineBlock& block = out_->blocks.back();
      if (g.code == 2 && block.nameLine == 0) {
        block.name = std::string(g.value);
        block.nameLine = g.line;
      }
    } else if (entity_ >= 0) {
      EntityGroup(g);
    }
  }

  void End() {
    EndItem();
    EndPolyline();
    for (size_t b = 0; b < out_->blocks.size(); ++b) {
      out_->blockByName.emplace(out_->blocks[b].name, b);
    }
  }

 private:
  OutlineEntity& Entity() { return out_->entities[static_cast<size_t>(entity_)]; }

  // A "0" group: a section's start or end, a block's, a layer's or an entity's.
  void StartItem(const ScannedGroup& g) {
    const std::string_view name = g.value;
    inLayer_ = inBlockHead_ = false;
    entity_ = -1;
    if (name == "SECTION" || name == "ENDSEC" || name == "EOF") {
      section_.clear();
      block_ = -1;
      sectionName_ = name == "SECTION";
      return;
    }
    if (section_ == "TABLES" && name == "LAYER") {
      inLayer_ = true;
      layer_ = Layer{};
      return;
    }
    if (section_ == "BLOCKS" && name == "BLOCK") {
      out_->blocks.emplace_back();
      block_ = static_cast<int>(out_->blocks.size()) - 1;
      inBlockHead_ = true;
      return;
    }
    if (section_ == "BLOCKS" && name == "ENDBLK") {
      if (block_ >= 0) out_->blocks[static_cast<size_t>(block_)].endLine = g.line;
      block_ = -1;
      return;
    }
    if (section_ != "ENTITIES" && !(section_ == "BLOCKS" && block_ >= 0)) return;
    StartEntity(g);
  }

  void StartEntity(const ScannedGroup& g) {
    const std::string_view name = g.value;
    // A POLYLINE's vertices are the VERTEX entities up to its SEQEND.
    if (polyline_ >= 0 && name == "SEQEND") EndPolyline();
    OutlineEntity e;
    e.kind = std::string(name);
    e.line = g.line;
    e.offset = g.offset;
    e.lastLine = g.line + 1;
    e.block = section_ == "BLOCKS" ? block_ : -1;
    const int kind = RecordKind(name);
    e.records = kind != 0 ? 1 : 0;
    // A curve drawn as chords has at least its two ends and at most the points of a curve;
    // the exact count of a polyline's points is known once its groups are read.
    if (kind == kDxfPolyline) {
      e.points = 2;
      e.pointsAtMost = kFlattenMaxPoints;
    }
    out_->entities.push_back(std::move(e));
    entity_ = static_cast<long>(out_->entities.size()) - 1;
    pointGroups_ = 0;
    if (block_ >= 0 && section_ == "BLOCKS") {
      out_->blocks[static_cast<size_t>(block_)].entities.push_back(out_->entities.size() - 1);
    }
    if (name == "MTEXT") mtext_.Start(codePage_);
    if (name == "HATCH") hatch_ = HatchRecords();
    if (name == "LWPOLYLINE") {
      lwPolyline_.Start();
    } else if (name == "POLYLINE") {
      EndPolyline();
      polyline_ = entity_;
      polylinePoints_.Start();
    } else if (name == "VERTEX" && polyline_ >= 0) {
      polylinePoints_.Vertex();
    }
  }

  // What the last entity's groups said, once they are all read.
  void EndItem() {
    if (inLayer_ && (layer_.colour < kLayerOff || (layer_.flags & kDxfLayerFrozen) != 0)) {
      out_->hiddenLayers.insert(layer_.name);
    }
    if (entity_ < 0) return;
    OutlineEntity& e = Entity();
    if (e.kind == "MTEXT") e.records = mtext_.Finish();
    if (e.kind == "HATCH") {
      e.records = hatch_.Records();
      e.points = 0;
      e.pointsAtMost = e.records * kFlattenMaxPoints * std::max<int64_t>(1, pointGroups_);
    }
    if (e.kind == "LWPOLYLINE") e.points = e.pointsAtMost = lwPolyline_.Total();
    if (e.kind == "LEADER") e.points = e.pointsAtMost = pointGroups_;
  }

  void EndPolyline() {
    if (polyline_ < 0) return;
    OutlineEntity& e = out_->entities[static_cast<size_t>(polyline_)];
    e.points = e.pointsAtMost = polylinePoints_.Total();
    polyline_ = -1;
  }

  // The header's groups, up to its "0"/"ENDSEC": a point's groups follow $EXTMIN, $EXTMAX,
  // $LIMMIN and $LIMMAX (a negative code among them ends the load), and the group after
  // $CECOLOR is its value, whatever it is.
  void HeaderGroup(const ScannedGroup& g) {
    if (skipValue_) {
      skipValue_ = false;
      return;
    }
    if (g.code == 0 && g.value == "ENDSEC") {
      inHeader_ = inPoint_ = false;
      headerDone_ = true;
      section_.clear();
      return;
    }
    if (inPoint_) {
      if (g.code < 0 && out_->negativePointCode == 0) out_->negativePointCode = g.line;
      if (g.code == 10 || g.code == 20 || g.code == 30) return;
      inPoint_ = false;
    }
    if (g.code != 9) return;
    inPoint_ = g.value == "$EXTMIN" || g.value == "$EXTMAX" || g.value == "$LIMMIN" ||
               g.value == "$LIMMAX";
    skipValue_ = g.value == "$CECOLOR";
  }

  void LayerGroup(const ScannedGroup& g) {
    if (g.code == 2) layer_.name = std::string(g.value);
    if (g.code == 62) layer_.colour = Int(g.value);
    if (g.code == 70) layer_.flags = Int(g.value);
  }

  void EntityGroup(const ScannedGroup& g) {
    OutlineEntity& e = Entity();
    const std::string_view value = g.value;
    e.lastLine = g.line + 1;
    ++e.groups;
    if (g.code == 10) ++pointGroups_;
    if (g.code == 8) e.layer = std::string(value);
    if (g.code == 67) e.paperSpace = Int(value) == kPaperSpace;
    if (IsSizeCode(g.code)) {
      const double v = std::fabs(Real(value));
      if (!(v <= e.largest)) e.largest = v;  // a NaN stays
    }
    if (e.kind == "INSERT") {
      InsertGroup(g, &e);
    } else if (e.kind == "DIMENSION") {
      if (g.code == 2 && e.blockName.empty()) e.blockName = std::string(value);
    } else if (e.kind == "MTEXT") {
      mtext_.Apply(g.code, value);
    } else if (e.kind == "HATCH") {
      hatch_.Apply(g.code, value);
    } else if (e.kind == "ATTRIB") {
      if (g.code == 70) e.records = (Int(value) & kAttribInvisible) != 0 ? 0 : 1;
    } else if (e.kind == "LWPOLYLINE") {
      if (g.code == 10) lwPolyline_.Vertex();
      PointGroup(&lwPolyline_, g);
      if (g.code == 70) lwPolyline_.SetFlags(Int(value) & kPolylineClosed);
    } else if (e.kind == "POLYLINE" && entity_ == polyline_) {
      if (g.code == 70) polylinePoints_.SetFlags(Int(value));
    } else if (e.kind == "VERTEX" && polyline_ >= 0) {
      PointGroup(&polylinePoints_, g);
    }
  }

  static void PointGroup(PolylinePoints* points, const ScannedGroup& g) {
    if (g.code == 10) points->X(Real(g.value));
    if (g.code == 20) points->Y(Real(g.value));
    if (g.code == 42) points->Bulge(Real(g.value));
  }

  static void InsertGroup(const ScannedGroup& g, OutlineEntity* e) {
    const std::string_view value = g.value;
    const size_t longest = static_cast<size_t>(kDxfMaxBlockName);
    if (g.code == 2) {
      if (value.size() > longest && e->longName.empty()) e->longName = std::string(value);
      e->blockName = std::string(value);
    }
    if (g.code == 8 && value.size() > longest && e->longLayer.empty()) {
      e->longLayer = std::string(value);
    }
    if (g.code == 70) e->columns = Int(value);
    if (g.code == 71) e->rows = Int(value);
    if (e->columns < 1) e->columns = 1;
    if (e->rows < 1) e->rows = 1;
    if (IsScaleCode(g.code)) {
      const double s = std::fabs(Real(value));
      if (!(s <= e->largestScale)) e->largestScale = s;
    }
  }

  struct Layer {
    std::string name;
    int32_t colour = 0;
    int32_t flags = 0;
  };

  DrawingOutline* out_;
  int32_t codePage_;
  std::string section_;
  bool sectionName_ = false;
  bool headerDone_ = false;
  bool inHeader_ = false;
  bool inPoint_ = false;
  bool skipValue_ = false;
  bool inLayer_ = false;
  Layer layer_;
  bool inBlockHead_ = false;
  int block_ = -1;
  long entity_ = -1;
  long polyline_ = -1;       // the POLYLINE whose vertices are being read
  int64_t pointGroups_ = 0;  // groups 10 of the entity being read
  PolylinePoints polylinePoints_;
  PolylinePoints lwPolyline_;
  HatchRecords hatch_;
  MtextLines mtext_;
};

}  // namespace

bool ReadDrawingOutline(const std::string& fileName, DrawingOutline* outline) {
  std::unique_ptr<GroupSource> source = OpenGroupSource(fileName);
  if (source == nullptr) return false;
  OutlineReader reader(outline, ReadDrawingCodePage(fileName));
  ScannedGroup group;
  while (source->Next(&group)) reader.Take(group);
  reader.End();
  return true;
}
