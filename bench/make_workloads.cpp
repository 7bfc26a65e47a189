// Writes the benchmark's drawings, byte for byte the same on every run:
//   make_workloads DIR
// Each drawing is DIR/NAME.dxf; what a load of it makes is counted by the benchmark's host.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A drawing written through one buffer, with CR LF or LF line ends.
class Drawing {
 public:
  Drawing(const std::string& path, bool crlf) : crlf_(crlf) {
    file_ = std::fopen(path.c_str(), "wb");
    buffer_.reserve(1 << 20);
  }
  ~Drawing() {
    Flush();
    if (file_ != nullptr) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr; }

  void Text(int code, const char* value) {
    char line[32];
    std::snprintf(line, sizeof line, "%3d", code);
    Line(line);
    Line(value);
  }
  void Real(int code, double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", value);
    Text(code, text);
  }
  // A point: groups code, code + 10 and code + 20.
  void Point(int code, double x, double y, double z) {
    Real(code, x);
    Real(code + 10, y);
    Real(code + 20, z);
  }
  void Int(int code, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    Text(code, text);
  }

 private:
  void Line(const char* text) {
    buffer_ += text;
    buffer_ += crlf_ ? "\r\n" : "\n";
    if (buffer_.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    if (file_ != nullptr && !buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }
  std::FILE* file_ = nullptr;
  bool crlf_;
  std::string buffer_;
};

// A fixed pseudo-random sequence (64-bit LCG): coordinates in [0, range).
class Numbers {
 public:
  double Next(double range) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0 * range;
  }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

const char* const kLayers[] = {"0", "WALLS", "AXES", "HIDDEN", "TEXT"};

void Header(Drawing& d) {
  d.Text(0, "SECTION");
  d.Text(2, "HEADER");
  d.Text(9, "$ACADVER");
  d.Text(1, "AC1009");
  d.Text(9, "$EXTMIN");
  d.Real(10, 0.0);
  d.Real(20, 0.0);
  d.Text(9, "$EXTMAX");
  d.Real(10, 10000.0);
  d.Real(20, 10000.0);
  d.Text(0, "ENDSEC");
  d.Text(0, "SECTION");
  d.Text(2, "TABLES");
  d.Text(0, "TABLE");
  d.Text(2, "LAYER");
  d.Int(70, 5);
  const char* types[] = {"CONTINUOUS", "CONTINUOUS", "CENTER", "HIDDEN", "CONTINUOUS"};
  for (int i = 0; i < 5; ++i) {
    d.Text(0, "LAYER");
    d.Text(2, kLayers[i]);
    d.Int(70, 0);
    d.Int(62, i + 1);
    d.Text(6, types[i]);
  }
  d.Text(0, "ENDTAB");
  d.Text(0, "ENDSEC");
}

void Line(Drawing& d, Numbers& n, int i) {
  double x = n.Next(10000.0);
  double y = n.Next(10000.0);
  d.Text(0, "LINE");
  d.Text(8, kLayers[i % 5]);
  d.Point(10, x, y, 0.0);
  d.Real(11, x + n.Next(50.0));
  d.Real(21, y + n.Next(50.0));
  d.Real(31, 0.0);
}

void Vertex(Drawing& d, double x, double y) {
  d.Text(0, "VERTEX");
  d.Text(8, "0");
  d.Point(10, x, y, 0.0);
}

// One entity of the mixed drawing: the eight kinds the reader knows, in turn.
void Mixed(Drawing& d, Numbers& n, int i) {
  double x = n.Next(10000.0);
  double y = n.Next(10000.0);
  const char* layer = kLayers[i % 5];
  switch (i % 8) {
    case 0: Line(d, n, i); break;
    case 1:
      d.Text(0, "CIRCLE");
      d.Text(8, layer);
      d.Point(10, x, y, 0.0);
      d.Real(40, 1.0 + n.Next(20.0));
      break;
    case 2:
      d.Text(0, "ARC");
      d.Text(8, layer);
      d.Int(62, 1 + i % 7);
      d.Point(10, x, y, 0.0);
      d.Real(40, 1.0 + n.Next(20.0));
      d.Real(50, n.Next(360.0));
      d.Real(51, n.Next(360.0));
      break;
    case 3:
      d.Text(0, "POINT");
      d.Text(8, layer);
      d.Point(10, x, y, 0.0);
      break;
    case 4:
    case 5:
      d.Text(0, i % 8 == 4 ? "3DFACE" : "SOLID");
      d.Text(8, layer);
      for (int c = 0; c < 4; ++c) {
        d.Real(10 + c, x + (c == 1 || c == 2 ? 5.0 : 0.0));
        d.Real(20 + c, y + (c >= 2 ? 5.0 : 0.0));
        d.Real(30 + c, 0.0);
      }
      break;
    case 6:
      d.Text(0, "TEXT");
      d.Text(8, "TEXT");
      d.Point(10, x, y, 0.0);
      d.Real(40, 2.5);
      d.Text(1, "Room 12 (north wing)");
      d.Real(50, n.Next(90.0));
      break;
    default:
      d.Text(0, "POLYLINE");
      d.Text(8, layer);
      d.Int(66, 1);
      d.Int(70, 1);
      for (int v = 0; v < 8; ++v) Vertex(d, x + v * 2.0, y + (v % 2) * 3.0);
      d.Text(0, "SEQEND");
      break;
  }
}

void Corners(Drawing& d, double x, double y, double w) {
  for (int c = 0; c < 4; ++c) {
    d.Real(10 + c, x + (c == 1 || c == 3 ? w : 0.0));
    d.Real(20 + c, y + (c >= 2 ? w : 0.0));
    d.Real(30 + c, 0.0);
  }
}

// The entities of a plan as drawing programs write them, in their usual shares (of 100):
// 37 LINEs, 20 LWPOLYLINEs (every other one with arcs among its segments), 10 ARCs, 5
// CIRCLEs, 15 TEXTs, 4 MTEXTs of two lines, 5 POLYLINEs with bulges, 2 SOLIDs, 1 POINT
// and 1 solid HATCH.
void Plan(Drawing& d, Numbers& n, int i) {
  const double x = n.Next(10000.0);
  const double y = n.Next(10000.0);
  const char* layer = kLayers[i % 5];
  const int slot = static_cast<int>(n.Next(100.0));
  if (slot < 37) {
    Line(d, n, i);
  } else if (slot < 57) {
    const int vertices = 4 + i % 5;
    const bool arcs = i % 2 == 0;
    d.Text(0, "LWPOLYLINE");
    d.Text(8, layer);
    d.Int(90, vertices);
    d.Int(70, i % 3 == 0 ? 1 : 0);
    d.Real(43, 0.0);
    for (int v = 0; v < vertices; ++v) {
      d.Real(10, x + n.Next(40.0));
      d.Real(20, y + n.Next(40.0));
      if (arcs && v % 3 == 1) d.Real(42, 0.2 + n.Next(0.8));
    }
  } else if (slot < 67) {
    d.Text(0, "ARC");
    d.Text(8, layer);
    d.Point(10, x, y, 0.0);
    d.Real(40, 0.5 + n.Next(30.0));
    d.Real(50, n.Next(360.0));
    d.Real(51, n.Next(360.0));
  } else if (slot < 72) {
    d.Text(0, "CIRCLE");
    d.Text(8, layer);
    d.Point(10, x, y, 0.0);
    d.Real(40, 0.5 + n.Next(10.0));
  } else if (slot < 87) {
    d.Text(0, "TEXT");
    d.Text(8, "TEXT");
    d.Point(10, x, y, 0.0);
    d.Real(40, 1.0 + n.Next(4.0));
    d.Text(1, i % 2 == 0 ? "D-104" : "Stair 2, 17 risers 175 mm");
    if (i % 4 == 0) d.Real(50, 90.0);
    if (i % 3 == 0) {
      d.Int(72, 1);
      d.Point(11, x, y, 0.0);
    }
  } else if (slot < 91) {
    d.Text(0, "MTEXT");
    d.Text(8, "TEXT");
    d.Point(10, x, y, 0.0);
    d.Real(40, 2.5);
    d.Real(41, 60.0);
    d.Int(71, 1 + i % 9);
    d.Text(1, "Fire door EI 30\\Pself-closing, see detail 4");
  } else if (slot < 96) {
    d.Text(0, "POLYLINE");
    d.Text(8, layer);
    d.Int(66, 1);
    d.Point(10, 0.0, 0.0, 0.0);
    d.Int(70, i % 2);
    for (int v = 0; v < 6; ++v) {
      d.Text(0, "VERTEX");
      d.Text(8, layer);
      d.Point(10, x + v * 3.0, y + (v % 2) * 4.0, 0.0);
      if (v % 2 == 0) d.Real(42, 0.4142);
    }
    d.Text(0, "SEQEND");
    d.Text(8, layer);
  } else if (slot < 98) {
    d.Text(0, "SOLID");
    d.Text(8, layer);
    Corners(d, x, y, 2.0);
  } else if (slot < 99) {
    d.Text(0, "POINT");
    d.Text(8, layer);
    d.Point(10, x, y, 0.0);
  } else {
    d.Text(0, "HATCH");
    d.Text(8, layer);
    d.Point(10, 0.0, 0.0, 0.0);
    d.Real(210, 0.0);
    d.Real(220, 0.0);
    d.Real(230, 1.0);
    d.Text(2, "SOLID");
    d.Int(70, 1);
    d.Int(71, 0);
    d.Int(91, 1);
    d.Int(92, 2);
    d.Int(72, 0);
    d.Int(73, 1);
    d.Int(93, 4);
    const double w = 5.0 + n.Next(20.0);
    for (int c = 0; c < 4; ++c) {
      d.Real(10, x + (c == 1 || c == 2 ? w : 0.0));
      d.Real(20, y + (c >= 2 ? w : 0.0));
    }
    d.Int(97, 0);
    d.Int(75, 0);
    d.Int(76, 1);
    d.Int(98, 0);
  }
}

// DIR/NAME.dxf: the HEADER and TABLES sections, what `sections` writes, the end.
template <typename Sections>
bool WriteDrawing(const std::string& dir, const char* name, bool crlf, Sections sections) {
  Drawing d(dir + "/" + name + ".dxf", crlf);
  if (!d.ok()) return false;
  Numbers n;
  Header(d);
  sections(d, n);
  d.Text(0, "EOF");
  return true;
}

// The ENTITIES section of `count` entities, entity(i) writing each.
template <typename Entity>
void Entities(Drawing& d, long count, Entity entity) {
  d.Text(0, "SECTION");
  d.Text(2, "ENTITIES");
  for (long i = 0; i < count; ++i) entity(i);
  d.Text(0, "ENDSEC");
}

void BlockStart(Drawing& d, const char* name) {
  d.Text(0, "BLOCK");
  d.Text(8, "0");
  d.Text(2, name);
  d.Int(70, 0);
  d.Real(10, 0.0);
  d.Real(20, 0.0);
}

bool Lines(const std::string& dir, const char* name, long count, bool crlf) {
  return WriteDrawing(dir, name, crlf, [count](Drawing& d, Numbers& n) {
    Entities(d, count, [&](long i) { Line(d, n, static_cast<int>(i)); });
  });
}

bool MixedKinds(const std::string& dir, const char* name, long count) {
  return WriteDrawing(dir, name, true, [count](Drawing& d, Numbers& n) {
    Entities(d, count, [&](long i) { Mixed(d, n, static_cast<int>(i)); });
  });
}

bool Plans(const std::string& dir, const char* name, long count) {
  return WriteDrawing(dir, name, true, [count](Drawing& d, Numbers& n) {
    Entities(d, count, [&](long i) { Plan(d, n, static_cast<int>(i)); });
  });
}

// `count` POLYLINEs of `vertices` vertices each; 3D polylines (flag 8, vertices flagged
// 32) with a z of their own when `space`.
bool Polylines(const std::string& dir, const char* name, long count, int vertices, bool space) {
  return WriteDrawing(dir, name, true, [count, vertices, space](Drawing& d, Numbers& n) {
    Entities(d, count, [&](long i) {
      d.Text(0, "POLYLINE");
      d.Text(8, kLayers[i % 5]);
      d.Int(66, 1);
      d.Int(70, static_cast<int>(i % 2) + (space ? 8 : 0));
      double x = n.Next(10000.0);
      double y = n.Next(10000.0);
      for (int v = 0; v < vertices; ++v) {
        if (!space) {
          Vertex(d, x + n.Next(100.0), y + n.Next(100.0));
          continue;
        }
        d.Text(0, "VERTEX");
        d.Text(8, "0");
        d.Real(10, x + n.Next(100.0));
        d.Real(20, y + n.Next(100.0));
        d.Real(30, 1.0 + n.Next(500.0));
        d.Int(70, 32);
      }
      d.Text(0, "SEQEND");
    });
  });
}

void SmallCircle(Drawing& d, int i) {
  d.Text(0, "CIRCLE");
  d.Text(8, "AXES");
  d.Real(10, i * 1.0);
  d.Real(20, 0.5);
  d.Real(40, 0.4);
}

void SmallArc(Drawing& d, int i) {
  d.Text(0, "ARC");
  d.Text(8, "WALLS");
  d.Real(10, i * 2.0);
  d.Real(20, 1.0);
  d.Real(40, 1.5);
  d.Real(50, 10.0);
  d.Real(51, 170.0);
}

// The entities of a block: `count` LINEs, of which every `every`-th from `first` on is
// `other` instead.
void BlockEntities(Drawing& d, Numbers& n, int count, int every, int first,
                   void (*other)(Drawing&, int)) {
  for (int i = 0; i < count; ++i) {
    if (i % every == first) {
      other(d, i);
    } else {
      Line(d, n, i);
    }
  }
}

// The ENTITIES section of `count` INSERTs of UNIT, each placed, turned and scaled; every
// other one mirrored (its y scale below 0) when `mirrored`.
void UnitInserts(Drawing& d, Numbers& n, long count, bool mirrored) {
  Entities(d, count, [&](long i) {
    d.Text(0, "INSERT");
    d.Text(8, kLayers[i % 5]);
    d.Text(2, "UNIT");
    d.Real(10, n.Next(10000.0));
    d.Real(20, n.Next(10000.0));
    d.Real(41, 0.5 + n.Next(1.0));
    const double yScale = 0.5 + n.Next(1.0);
    d.Real(42, mirrored && i % 2 == 0 ? -yScale : yScale);
    d.Real(50, n.Next(360.0));
  });
}

// A block CELL of 12 entities, a block UNIT of 10 entities and 9 INSERTs of CELL
// (118 records), and `count` INSERTs of UNIT, each placed, turned and scaled.
void InsertSections(Drawing& d, Numbers& n, long count) {
  d.Text(0, "SECTION");
  d.Text(2, "BLOCKS");
  BlockStart(d, "CELL");
  BlockEntities(d, n, 12, 3, 2, SmallCircle);
  d.Text(0, "ENDBLK");
  BlockStart(d, "UNIT");
  BlockEntities(d, n, 10, 2, 1, SmallArc);
  for (int i = 0; i < 9; ++i) {
    d.Text(0, "INSERT");
    d.Text(8, "0");
    d.Text(2, "CELL");
    d.Real(10, (i % 3) * 20.0);
    d.Real(20, (i / 3) * 20.0);
    d.Real(50, i * 10.0);
  }
  d.Text(0, "ENDBLK");
  d.Text(0, "ENDSEC");
  UnitInserts(d, n, count, false);
}

bool Inserts(const std::string& dir, const char* name, long count) {
  return WriteDrawing(dir, name, true,
                      [count](Drawing& d, Numbers& n) { InsertSections(d, n, count); });
}

// The entities of the nested blocks, by `kind`: a TEXT, a closed POLYLINE of five
// vertices, a SOLID, a LINE, an ARC and a CIRCLE, some in the colour BYBLOCK.
void NestedEntity(Drawing& d, Numbers& n, int kind) {
  const double x = n.Next(20.0);
  const double y = n.Next(20.0);
  switch (kind % 6) {
    case 0:
      d.Text(0, "TEXT");
      d.Text(8, "TEXT");
      d.Int(62, 0);
      d.Point(10, x, y, 0.0);
      d.Real(40, 0.8);
      d.Text(1, "A-12");
      d.Real(50, 15.0);
      break;
    case 1:
      d.Text(0, "POLYLINE");
      d.Text(8, "WALLS");
      d.Int(66, 1);
      d.Int(70, 1);
      for (int v = 0; v < 5; ++v) Vertex(d, x + (v % 3) * 2.0, y + (v / 2) * 1.5);
      d.Text(0, "SEQEND");
      break;
    case 2:
      d.Text(0, "SOLID");
      d.Text(8, "HIDDEN");
      d.Int(62, 0);
      Corners(d, x, y, 1.0);
      break;
    case 3:
      d.Text(0, "LINE");
      d.Text(8, "AXES");
      d.Point(10, x, y, 0.0);
      d.Point(11, x + 3.0, y - 2.0, 0.0);
      break;
    case 4:
      d.Text(0, "ARC");
      d.Text(8, "WALLS");
      d.Point(10, x, y, 0.0);
      d.Real(40, 1.2);
      d.Real(50, 30.0);
      d.Real(51, 250.0);
      break;
    default:
      d.Text(0, "CIRCLE");
      d.Text(8, "0");
      d.Int(62, 0);
      d.Point(10, x, y, 0.0);
      d.Real(40, 0.6);
      break;
  }
}

// An INSERT of `block` inside a block: `mirror` 1 mirrors it by its x scale, 2 by its
// plane (the extrusion 0,0,-1 that drawing programs write for a mirrored part).
void NestedInsert(Drawing& d, const char* block, double x, double y, int mirror, double angle) {
  d.Text(0, "INSERT");
  d.Text(8, "0");
  d.Int(62, 1 + mirror);
  d.Text(2, block);
  d.Point(10, x, y, 0.0);
  d.Real(41, mirror == 1 ? -1.0 : 1.0);
  d.Real(42, 1.0);
  d.Real(50, angle);
  if (mirror == 2) {
    d.Real(210, 0.0);
    d.Real(220, 0.0);
    d.Real(230, -1.0);
  }
}

// Three levels of blocks (118 records an INSERT of UNIT): CELL of 10 entities; PAIR of a
// CELL, a mirrored CELL and 2 entities; UNIT of 5 PAIRs (mirrored, turned, or in the
// mirrored plane) and 8 entities; then `count` INSERTs of UNIT, every other one mirrored.
void NestedSections(Drawing& d, Numbers& n, long count) {
  d.Text(0, "SECTION");
  d.Text(2, "BLOCKS");
  BlockStart(d, "CELL");
  for (int i = 0; i < 10; ++i) NestedEntity(d, n, i);
  d.Text(0, "ENDBLK");
  BlockStart(d, "PAIR");
  NestedInsert(d, "CELL", 0.0, 0.0, 0, 0.0);
  NestedInsert(d, "CELL", 50.0, 0.0, 1, 0.0);
  NestedEntity(d, n, 0);
  NestedEntity(d, n, 2);
  d.Text(0, "ENDBLK");
  BlockStart(d, "UNIT");
  for (int i = 0; i < 5; ++i) NestedInsert(d, "PAIR", i * 60.0, 0.0, i % 3, i * 30.0);
  for (int i = 0; i < 8; ++i) NestedEntity(d, n, i);
  d.Text(0, "ENDBLK");
  d.Text(0, "ENDSEC");
  UnitInserts(d, n, count, true);
}

bool Nested(const std::string& dir, const char* name, long count) {
  return WriteDrawing(dir, name, true,
                      [count](Drawing& d, Numbers& n) { NestedSections(d, n, count); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_workloads DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = Lines(dir, "lines-crlf", 500000, true) && Lines(dir, "lines-lf", 500000, false) &&
            MixedKinds(dir, "mixed", 300000) && Plans(dir, "plan", 300000) &&
            Polylines(dir, "polylines", 20000, 200, false) &&
            Polylines(dir, "polylines-3d", 20000, 200, true) && Inserts(dir, "inserts", 10000) &&
            Nested(dir, "nested", 10000) && Lines(dir, "lines-max", 1280000, false);
  if (!ok) {
    std::fprintf(stderr, "make_workloads: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
