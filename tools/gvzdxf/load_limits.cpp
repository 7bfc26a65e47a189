// Why a load gave up at one of the plug-in's limits: the plug-in reports only its error
// code and the line where reading stopped, so gvzdxf reads the drawing's outline and finds
// the limit that stands there. Each limit is one row of kLoadLimits: the error code the
// plug-in fails with at it, and a function that says, from the outline, whether the
// drawing passes the limit where reading stopped and in what words.
#include "tools/gvzdxf/LoadLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/DxfErrors.h"
#include "plugin/DxfLimits.h"
#include "tools/gvzdxf/DrawingOutline.h"

namespace {

// Magnitudes from here on are taken for geometry that overflows: what a drawing means by
// them is beyond what its placements, extents and curves can compute with.
constexpr double kOverflowing = 1e300;

// 1280000 as "1,280,000".
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return n < 0 ? "-" + digits : digits;
}

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

int64_t Saturated(int64_t v) { return std::min(v, int64_t{1} << 40); }

bool IsExpanding(const OutlineEntity& e) { return e.kind == "INSERT" || e.kind == "DIMENSION"; }

// What an entity adds to the load, its INSERT's or DIMENSION's block expanded.
struct Expansion {
  int64_t records = 0;
  int64_t expansions = 0;  // INSERT expansions, each cell of a MINSERT one
  int64_t groups = 0;      // groups the reading walks in them (none in a block of no records)
  int64_t points = 0;      // vertices of polyline records: at least, and at most
  int64_t pointsAtMost = 0;
  double largest = 0.0;           // the magnitude of its geometry, placed (NaN kept)
  int height = 0;                 // INSERT levels it opens, its own included
  std::string missing;            // a block it inserts that the drawing does not define
  std::string cycle;              // a block that inserts itself on the way
  bool cycleByDimension = false;  // the insertion that closes the cycle is a DIMENSION's
};

double Larger(double a, double b) { return (std::isnan(a) || !(a <= b)) ? a : b; }

class Expander {
 public:
  explicit Expander(const DrawingOutline& d)
      : d_(d), visits_(d.blocks.size(), Visit::kNotSeen), done_(d.blocks.size()) {}

  bool Hidden(const OutlineEntity& e) const { return d_.hiddenLayers.count(e.layer) != 0; }

  // What the entity adds: its own records and points, or its block's under its placement.
  Expansion Of(const OutlineEntity& e) {
    Expansion x;
    if (Hidden(e)) return x;  // an entity on a layer that is off or frozen makes nothing
    if (!IsExpanding(e)) {
      x.records = e.records;
      x.points = e.points;
      x.pointsAtMost = e.pointsAtMost;
      x.largest = e.largest;
      return x;
    }
    auto it = d_.blockByName.find(e.blockName);
    const bool dimension = e.kind == "DIMENSION";
    if (it == d_.blockByName.end() ||
        (dimension && e.blockName.size() > static_cast<size_t>(kDxfMaxBlockName))) {
      // A DIMENSION whose block is missing (or not a block name) draws nothing.
      if (!dimension) x.missing = e.blockName;
      return x;
    }
    const Expansion inner = OfBlock(it->second, dimension);
    const int64_t cells = static_cast<int64_t>(e.columns) * e.rows;
    x = inner;
    x.expansions = Saturated(cells * (1 + inner.expansions));
    x.records = Saturated(cells * inner.records);
    x.groups = Saturated(cells * inner.groups);
    x.points = Saturated(cells * inner.points);
    x.pointsAtMost = Saturated(cells * inner.pointsAtMost);
    x.largest = Larger(e.largest, e.largestScale * inner.largest + e.largest);
    x.height = inner.height + 1;
    return x;
  }

  // The sum over the top level of the drawing, as the count pass makes it.
  Expansion Total() {
    Expansion total;
    for (const OutlineEntity& e : d_.entities) {
      if (e.block >= 0 || e.paperSpace) continue;
      Add(Of(e), &total);
    }
    return total;
  }

 private:
  static void Add(const Expansion& part, Expansion* sum) {
    sum->records = Saturated(sum->records + part.records);
    sum->expansions = Saturated(sum->expansions + part.expansions);
    sum->groups = Saturated(sum->groups + part.groups);
    sum->points = Saturated(sum->points + part.points);
    sum->pointsAtMost = Saturated(sum->pointsAtMost + part.pointsAtMost);
    sum->largest = Larger(sum->largest, part.largest);
    sum->height = std::max(sum->height, part.height);
    if (sum->missing.empty()) sum->missing = part.missing;
    if (sum->cycle.empty()) {
      sum->cycle = part.cycle;
      sum->cycleByDimension = part.cycleByDimension;
    }
  }

  Expansion OfBlock(size_t b, bool byDimension) {
    if (visits_[b] == Visit::kDone) return done_[b];
    Expansion x;
    if (visits_[b] == Visit::kExpanding) {  // a cycle
      x.cycle = d_.blocks[b].name;
      x.cycleByDimension = byDimension;
      return x;
    }
    visits_[b] = Visit::kExpanding;
    int64_t body = 1;  // its groups up to its "0"/"ENDBLK", which the walk reads too
    for (size_t k : d_.blocks[b].entities) {
      Add(Of(d_.entities[k]), &x);
      body += d_.entities[k].groups;
    }
    // An expansion walks the block's groups and those its INSERTs walk; one of a block
    // that makes no records is passed over.
    x.groups = x.records > 0 ? Saturated(body + x.groups) : 0;
    visits_[b] = Visit::kDone;
    done_[b] = x;
    return x;
  }

  // Where the expansion of each block stands.
  enum class Visit { kNotSeen, kExpanding, kDone };
  const DrawingOutline& d_;
  std::vector<Visit> visits_;
  std::vector<Expansion> done_;  // of the blocks done
};

// Where reading stopped: the entities whose groups the plug-in had just read. The line
// falls in an entity's groups, or on the "0" group (or its value) that ended them, which
// may be the next entity's: then the entity before that one comes first. A count that
// passed a limit when the first walk of a block ended stops at the block's "0"/"ENDBLK":
// then the INSERT (or DIMENSION) that expanded the block comes last.
struct Stop {
  const DrawingOutline& outline;
  int32_t line;
  std::vector<const OutlineEntity*> entities;
  Expander expander;

  Stop(const DrawingOutline& d, int32_t at) : outline(d), line(at), expander(d) {
    const auto& all = d.entities;
    auto next = std::upper_bound(all.begin(), all.end(), at,
                                 [](int32_t l, const OutlineEntity& e) { return l < e.line; });
    if (next == all.begin()) return;
    const OutlineEntity& here = *(next - 1);
    if (at <= here.line + 1 && next - 1 != all.begin()) entities.push_back(&*(next - 2));
    if (at <= here.lastLine + 2) entities.push_back(&here);
    for (const OutlineBlock& block : d.blocks) {
      if (at == block.endLine || at == block.endLine + 1) AddExpanderOf(block.name);
    }
  }

  // The first entity that expands the block of this name: at the top level, else in a
  // block, as the count pass meets them.
  void AddExpanderOf(const std::string& name) {
    const OutlineEntity* nested = nullptr;
    for (const OutlineEntity& e : outline.entities) {
      if (!IsExpanding(e) || e.blockName != name) continue;
      if (e.block < 0) {
        entities.push_back(&e);
        return;
      }
      if (nested == nullptr) nested = &e;
    }
    if (nested != nullptr) entities.push_back(nested);
  }

  // The first of the entities that `pick` takes, or null.
  template <typename Pick>
  const OutlineEntity* Find(Pick pick) const {
    for (const OutlineEntity* e : entities) {
      if (pick(*e)) return e;
    }
    return nullptr;
  }

  // The entity and where it stands, for a reason: "the MINSERT of 'B' at line 12" (in a
  // binary file "at byte 2040").
  static std::string Named(const OutlineEntity& e) {
    std::string what = "the " + e.kind;
    if (IsExpanding(e)) what += " of " + Quoted(e.blockName);
    return what + (e.offset >= 0 ? " at byte " + std::to_string(e.offset)
                                 : " at line " + std::to_string(e.line));
  }
};

// A negative group code among the groups of a header variable's point.
std::string NegativeHeaderCode(Stop& stop) {
  const int32_t at = stop.outline.negativePointCode;
  if (at == 0 || stop.line < at || stop.line > at + 1) return "";
  return "a point of the HEADER section holds a negative group code";
}

// A block's name longer than the plug-in keeps, in its definition or in an INSERT.
std::string LongBlockName(Stop& stop) {
  const std::string limit = std::to_string(kDxfMaxBlockName);
  for (const OutlineBlock& block : stop.outline.blocks) {
    if (block.name.size() > static_cast<size_t>(kDxfMaxBlockName) &&
        (stop.line == block.nameLine || stop.line == block.nameLine + 1)) {
      return "the block name " + Quoted(block.name) + " is longer than the " + limit +
             " characters a block's name may have";
    }
  }
  if (const OutlineEntity* e =
          stop.Find([](const OutlineEntity& x) { return !x.longName.empty(); })) {
    return "an INSERT names the block " + Quoted(e->longName) + ", longer than the " + limit +
           " characters a block's name may have";
  }
  return "";
}

std::string LongInsertLayer(Stop& stop) {
  if (const OutlineEntity* e =
          stop.Find([](const OutlineEntity& x) { return !x.longLayer.empty(); })) {
    return "an INSERT names the layer " + Quoted(e->longLayer) + ", longer than the " +
           std::to_string(kDxfMaxBlockName) + " characters the layer of an INSERT may have";
  }
  return "";
}

// The expansion of the first INSERT or DIMENSION where reading stopped that `has` takes.
template <typename Has>
bool FindExpansion(Stop& stop, Has has, Expansion* found) {
  for (const OutlineEntity* e : stop.entities) {
    if (!IsExpanding(*e)) continue;
    *found = stop.expander.Of(*e);
    if (has(*found)) return true;
  }
  return false;
}

std::string MissingBlock(Stop& stop) {
  Expansion x;
  if (!FindExpansion(
          stop, [](const Expansion& e) { return !e.missing.empty(); }, &x))
    return "";
  return "an INSERT names the block " + Quoted(x.missing) + ", which the drawing does not define";
}

std::string BlockInsertsItself(Stop& stop) {
  Expansion x;
  if (!FindExpansion(
          stop, [](const Expansion& e) { return !e.cycle.empty(); }, &x))
    return "";
  return "the block " + Quoted(x.cycle) + " inserts itself" +
         (x.cycleByDimension ? " through a DIMENSION" : "");
}

std::string DeepNesting(Stop& stop) {
  int deepest = 0;
  const OutlineEntity* where = nullptr;
  for (const OutlineEntity& e : stop.outline.entities) {
    if (e.block >= 0 || e.paperSpace || !IsExpanding(e)) continue;
    const Expansion x = stop.expander.Of(e);
    if (x.missing.empty() && x.cycle.empty() && x.height > deepest) {
      deepest = x.height;
      where = &e;
    }
  }
  if (deepest <= kDxfMaxInsertDepth) return "";
  return "INSERTs nest deeper than " + std::to_string(kDxfMaxInsertDepth) +
         " levels (an INSERT of " + Quoted(where->blockName) + " opens " + std::to_string(deepest) +
         ")";
}

std::string MinsertCells(Stop& stop) {
  const OutlineEntity* e = stop.Find([](const OutlineEntity& x) {
    return x.kind == "INSERT" && static_cast<int64_t>(x.columns) * x.rows > kDxfMaxInsertCount;
  });
  if (e == nullptr) return "";
  return Stop::Named(*e) + " has " + std::to_string(e->columns) + " x " + std::to_string(e->rows) +
         " cells, more than the " + Grouped(kDxfMaxInsertCount) + " INSERT expansions of a load";
}

// What the entity where reading stopped adds, when that is more than half the limit: "; the
// INSERT of 'B' at line 12 makes 6,384,500".
std::string Share(Stop& stop, int64_t Expansion::*part, int64_t limit, const char* what) {
  for (const OutlineEntity* e : stop.entities) {
    const int64_t n = stop.expander.Of(*e).*part;
    if (n > limit / 2) return "; " + Stop::Named(*e) + " " + what + " " + Grouped(n);
  }
  return "";
}

std::string TooManyExpansions(Stop& stop) {
  const Expansion total = stop.expander.Total();
  if (total.expansions <= kDxfMaxInsertCount) return "";
  return "the drawing expands more than " + Grouped(kDxfMaxInsertCount) + " INSERTs (" +
         std::to_string(total.expansions) +
         Share(stop, &Expansion::expansions, kDxfMaxInsertCount, "expands") + ")";
}

std::string TooManyGroups(Stop& stop) {
  const Expansion total = stop.expander.Total();
  if (total.groups <= kDxfMaxExpansionGroups) return "";
  return "the INSERTs of the drawing make the reading walk more than " +
         Grouped(kDxfMaxExpansionGroups) + " groups of their blocks (" +
         std::to_string(total.groups) +
         Share(stop, &Expansion::groups, kDxfMaxExpansionGroups, "walks") + ")";
}

std::string TooManyRecords(Stop& stop) {
  const Expansion total = stop.expander.Total();
  if (total.records <= kDxfMaxRecords) return "";
  return "the drawing makes more than " + Grouped(kDxfMaxRecords) + " records (" +
         std::to_string(total.records) + Share(stop, &Expansion::records, kDxfMaxRecords, "makes") +
         ")";
}

std::string GeometryOverflows(Stop& stop) {
  for (const OutlineEntity* e : stop.entities) {
    const double largest = stop.expander.Of(*e).largest;
    if (!(largest < kOverflowing)) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", kOverflowing);
      return "the geometry of " + Stop::Named(*e) + " overflows: a coordinate or size, placed, " +
             "reaches " + number + " or is not a number";
    }
  }
  return "";
}

// The polyline (POLYLINE, or the VERTEX and SEQEND entities of one) where reading stopped.
const OutlineEntity* StopPolyline(const Stop& stop) {
  const auto& all = stop.outline.entities;
  for (const OutlineEntity* e : stop.entities) {
    size_t i = static_cast<size_t>(e - all.data());
    while (i > 0 && (all[i].kind == "VERTEX" || all[i].kind == "SEQEND")) --i;
    if (all[i].kind == "POLYLINE" || all[i].kind == "LWPOLYLINE") return &all[i];
  }
  return nullptr;
}

std::string PolylineVertexCap(Stop& stop) {
  const OutlineEntity* e = StopPolyline(stop);
  if (e == nullptr || e->points <= static_cast<int64_t>(kDxfMaxPolyVertices)) return "";
  return Stop::Named(*e) + " has " + Grouped(e->points) + " points (its arcs drawn as chords), " +
         "more than the " + Grouped(kDxfMaxPolyVertices) + " of one polyline";
}

// The vertices of all the polyline records: when the drawing surely needs more than the
// bound, or may and reading stopped at an entity that makes a polyline record.
std::string TooManyLoadPoints(Stop& stop) {
  const Expansion total = stop.expander.Total();
  const int64_t limit = kDxfMaxLoadPoints;
  const bool atPolyline = stop.Find([&](const OutlineEntity& x) {
    return stop.expander.Of(x).pointsAtMost > 0;
  }) != nullptr;
  if (total.points <= limit && (total.pointsAtMost <= limit || !atPolyline)) return "";
  const std::string start = "the polylines of the drawing (its curves drawn as chords) need ";
  if (total.points > limit) {
    return start + Grouped(total.points) + " points, more than the " + Grouped(limit) +
           " one load may hold";
  }
  return start + "more than the " + Grouped(limit) + " points one load may hold";
}

struct LoadLimit {
  int32_t errorCode;
  std::string (*reason)(Stop& stop);  // "" when the drawing is within the limit there
};

// In the order in which the plug-in looks at them where it stops.
const LoadLimit kLoadLimits[] = {
    {kDxfBadFile, NegativeHeaderCode},    {kDxfBadFile, LongBlockName},
    {kDxfBadFile, LongInsertLayer},       {kDxfBadFile, MissingBlock},
    {kDxfBadFile, BlockInsertsItself},    {kDxfBadFile, DeepNesting},
    {kDxfBadFile, MinsertCells},          {kDxfBadFile, TooManyExpansions},
    {kDxfBadFile, TooManyRecords},        {kDxfBadFile, TooManyGroups},
    {kDxfBadFile, GeometryOverflows},     {kDxfOutOfMemory, PolylineVertexCap},
    {kDxfOutOfMemory, TooManyLoadPoints},
};

}  // namespace

std::string ExplainStoppedLoad(const std::string& fileName, int32_t errorCode, int32_t line) {
  if (line <= 0) return "";
  try {
    DrawingOutline outline;
    if (!ReadDrawingOutline(fileName, &outline)) return "";
    Stop stop(outline, line);
    for (const LoadLimit& limit : kLoadLimits) {
      if (limit.errorCode != errorCode) continue;
      std::string reason = limit.reason(stop);
      if (!reason.empty()) return reason;
    }
  } catch (const std::exception&) {  // a drawing too large to look through: no reason given
  }
  return "";
}
