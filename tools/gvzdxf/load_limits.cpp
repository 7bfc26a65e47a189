// Why a load gave up with error 6: the plug-in reports only the code and the line where
// reading stopped, so gvzdxf reads the drawing's blocks and INSERTs itself and names the
// limit that stands there.
#include "tools/gvzdxf/LoadLimits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/GroupSource.h"

namespace {

// The plug-in's limits.
constexpr int kMaxDepth = 64;
constexpr int64_t kMaxRecords = 1280000;
constexpr int64_t kMaxExpansions = 1280000;
constexpr size_t kMaxName = 255;  // characters of a layer or block name

struct Entity {
  std::string kind;
  int32_t line = 0;        // the line of its "0" group
  std::string insertName;  // group 2 of an INSERT
  int block = -1;          // the block that holds it, -1 in ENTITIES
};

struct Block {
  std::string name;
  std::vector<size_t> entities;
};

struct Drawing {
  std::vector<Entity> entities;  // in file order
  std::vector<Block> blocks;
  std::map<std::string, int> byName;  // the first block of each name
  // The first layer or block name (group 8 or 2) longer than a name may be: the line of its
  // code and its length.
  int32_t longNameLine = 0;
  size_t longNameLength = 0;
};

// The entities of the ENTITIES section and of the blocks, each block's name and the block
// each INSERT names.
Drawing Read(GroupSource* source) {
  Drawing d;
  std::string section;
  int block = -1;
  bool inBlockHeader = false;
  bool sectionName = false;  // the group after "SECTION"
  ScannedGroup group;
  while (source->Next(&group)) {
    const std::string_view value = group.value;
    if (sectionName) {
      sectionName = false;
      if (group.code == 2) {
        section = std::string(value);
        continue;
      }
    }
    if (group.code == 0) {
      inBlockHeader = false;
      if (value == "SECTION" || value == "ENDSEC" || value == "EOF") {
        section.clear();
        block = -1;
        sectionName = value == "SECTION";
        continue;
      }
      if (section == "BLOCKS" && value == "BLOCK") {
        d.blocks.push_back(Block{});
        block = static_cast<int>(d.blocks.size()) - 1;
        inBlockHeader = true;
        continue;
      }
      if (section == "BLOCKS" && value == "ENDBLK") {
        block = -1;
        continue;
      }
      if (section == "ENTITIES" || (section == "BLOCKS" && block >= 0)) {
        Entity e;
        e.kind = std::string(value);
        e.line = group.line;
        e.block = section == "BLOCKS" ? block : -1;
        d.entities.push_back(e);
        if (block >= 0 && section == "BLOCKS")
          d.blocks[static_cast<size_t>(block)].entities.push_back(d.entities.size() - 1);
      }
      continue;
    }
    if ((group.code == 2 || group.code == 8) && value.size() > kMaxName && d.longNameLine == 0) {
      d.longNameLine = group.line;
      d.longNameLength = value.size();
    }
    if (group.code != 2) continue;
    if (inBlockHeader && block >= 0 && d.blocks[static_cast<size_t>(block)].name.empty()) {
      d.blocks[static_cast<size_t>(block)].name = std::string(value);
      d.byName.emplace(std::string(value), block);
    } else if (!d.entities.empty() && d.entities.back().kind == "INSERT" &&
               d.entities.back().insertName.empty()) {
      d.entities.back().insertName = std::string(value);
    }
  }
  return d;
}

// Whether an entity of this name makes records of its own (an MTEXT makes one a line: it
// is counted as one, so the total is never more than the plug-in's).
bool IsRecord(const std::string& kind) {
  for (const DxfNameData& row : kDxfNameRows) {
    if (row.kind != 0 && kind == row.dxfName) return true;
  }
  return false;
}

// What the expansion of each block adds, found once per block.
struct Expansion {
  int64_t records = 0;
  int64_t expansions = 0;
  int height = 0;       // INSERT levels it opens, itself included
  std::string missing;  // a block name it inserts that is not defined
  std::string cycle;    // a block on a cycle it reaches
};

class Expander {
 public:
  explicit Expander(const Drawing& d) : d_(d), state_(d.blocks.size(), 0), done_(d.blocks.size()) {}

  // The expansion of an INSERT of `name`.
  Expansion OfInsert(const std::string& name) {
    Expansion e;
    auto it = d_.byName.find(name);
    if (it == d_.byName.end()) {
      e.missing = name;
      return e;
    }
    Expansion inner = OfBlock(it->second);
    e = inner;
    e.expansions = Saturated(inner.expansions + 1);
    e.height = inner.height + 1;
    return e;
  }

 private:
  static int64_t Saturated(int64_t v) { return v > (int64_t{1} << 40) ? (int64_t{1} << 40) : v; }

  Expansion OfBlock(int b) {
    size_t i = static_cast<size_t>(b);
    if (state_[i] == 2) return done_[i];
    Expansion e;
    if (state_[i] == 1) {  // being expanded: a cycle
      e.cycle = d_.blocks[i].name;
      return e;
    }
    state_[i] = 1;
    for (size_t k : d_.blocks[i].entities) {
      const Entity& entity = d_.entities[k];
      if (IsRecord(entity.kind)) {
        e.records = Saturated(e.records + 1);
      } else if (entity.kind == "INSERT") {
        Expansion inner = OfInsert(entity.insertName);
        e.records = Saturated(e.records + inner.records);
        e.expansions = Saturated(e.expansions + inner.expansions);
        e.height = std::max(e.height, inner.height);
        if (e.missing.empty()) e.missing = inner.missing;
        if (e.cycle.empty()) e.cycle = inner.cycle;
      }
    }
    state_[i] = 2;
    done_[i] = e;
    return e;
  }

  const Drawing& d_;
  std::vector<int> state_;  // 0 not seen, 1 being expanded, 2 done
  std::vector<Expansion> done_;
};

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace

namespace {

std::string Explain(const std::string& fileName, int32_t line) {
  if (line <= 0) return "";
  std::unique_ptr<GroupSource> source = OpenGroupSource(fileName);
  if (source == nullptr) return "";
  Drawing d = Read(source.get());
  // A name too long, where reading stopped at its value.
  if (d.longNameLine != 0 && d.longNameLine + 1 == line) {
    return "a layer or block name of " + std::to_string(d.longNameLength) +
           " characters, more than the " + std::to_string(kMaxName) + " a name may have";
  }
  Expander expander(d);

  // The INSERT where reading stopped: the entity at the line, or the one before it when
  // the line is the start of the next (the group that ended the INSERT).
  const Entity* insert = nullptr;
  for (size_t i = 0; i < d.entities.size() && d.entities[i].line <= line; ++i) {
    const Entity& here = d.entities[i];
    bool atNextStart = i + 1 < d.entities.size() && d.entities[i + 1].line <= line &&
                       line <= d.entities[i + 1].line + 1;
    bool within = i + 1 == d.entities.size() || d.entities[i + 1].line > line;
    if (here.kind == "INSERT" && (within || atNextStart)) insert = &here;
  }
  if (insert != nullptr) {
    Expansion e = expander.OfInsert(insert->insertName);
    if (!e.missing.empty()) {
      return "an INSERT names the block " + Quoted(e.missing) +
             ", which the drawing does not define";
    }
    if (!e.cycle.empty()) return "the block " + Quoted(e.cycle) + " inserts itself";
  }

  // Limits of the whole drawing.
  Expansion total;
  int deepest = 0;
  std::string deepestName;
  for (const Entity& entity : d.entities) {
    if (entity.block >= 0) continue;
    if (IsRecord(entity.kind)) {
      ++total.records;
    } else if (entity.kind == "INSERT") {
      Expansion e = expander.OfInsert(entity.insertName);
      if (e.missing.empty() && e.cycle.empty()) {
        total.records += e.records;
        total.expansions += e.expansions;
        if (e.height > deepest) {
          deepest = e.height;
          deepestName = entity.insertName;
        }
      }
    }
  }
  if (deepest > kMaxDepth) {
    return "INSERTs nest deeper than " + std::to_string(kMaxDepth) + " levels (an INSERT of " +
           Quoted(deepestName) + " opens " + std::to_string(deepest) + ")";
  }
  if (total.records > kMaxRecords) {
    return "the drawing expands to more than 1,280,000 records (" + std::to_string(total.records) +
           ")";
  }
  if (total.expansions > kMaxExpansions) {
    return "the drawing expands more than 1,280,000 INSERTs (" + std::to_string(total.expansions) +
           ")";
  }
  return "";
}

}  // namespace

std::string ExplainStoppedLoad(const std::string& fileName, int32_t line) {
  try {
    return Explain(fileName, line);
  } catch (const std::exception&) {  // a drawing too large to look through: no reason given
    return "";
  }
}
