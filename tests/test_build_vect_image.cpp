// The build driver: the image it makes from an entity table, its progress reports, the
// user's stop, and who owns the attached blocks after every kind of failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/DxfBuilder.h"
#include "kit/KitInternal.h"
#include "plugin/DxfPlugin.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fixtures::P;
using fixtures::ProgressLog;

constexpr int32_t kDashed = 10;

// One entity of every kind, the long forms of POLYLINE and TEXT included (parameter
// memory of kinds 3, 1 and 4), after a dashed LINE so that attributes carry over.
constexpr size_t kEveryKindCount = 10;
std::vector<DxfEntity> EveryKind() {
  return {
      fixtures::Line(P(0, 0), P(100, 50), 0x0000FF, kDashed),
      fixtures::Text("12345678"),
      fixtures::Face({P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, 3),
      fixtures::Arc(P(10, 20, 5), 2, 0, 90),
      fixtures::Circle(P(50, 25), 10),
      fixtures::Point(P(3, 4)),
      fixtures::Polyline(25, 1),
      fixtures::Solid({P(0, 0), P(1, 0), P(0, 1), P(1, 1)}),
      fixtures::Polyline(3),
      fixtures::Text("abc"),
  };
}

bool SameStats(const GvzMemStats& a, const GvzMemStats& b) {
  return a.liveBlocks == b.liveBlocks && a.liveBytes == b.liveBytes && a.liveLocks == b.liveLocks;
}

TEST(BuildVectImage, EveryKindMakesItsRecord) {
  StateHolder state;
  std::vector<DxfEntity> entities = EveryKind();
  ASSERT_EQ(entities.size(), kEveryKindCount);
  fixtures::InstallTable(state.get(), entities, P(0, 0), P(100, 50));
  ProgressLog progress;
  GvzMemStats before = GvzMemGetStats();
  SetErrorStatus(0);
  HGLOBAL image = BuildVectImage(state.get(), 800, 600, progress.handle());
  ASSERT_NE(image, nullptr);
  state.set_built(1);
  const int32_t n = static_cast<int32_t>(entities.size());
  EXPECT_EQ(GlobalSize(image), kVectHeaderSize + kMetaBlockSize * static_cast<uint32_t>(n));
  // Handed back unlocked, the table too; only the three parameter memories (of the long
  // TEXT and of the 25-vertex POLYLINE) are held locked by their records.
  EXPECT_EQ(GvzMemGetStats().liveLocks, before.liveLocks + 3);

  // Progress after every record, over 51 to 100, ending at (n - 1, n - 1).
  ASSERT_EQ(progress.calls.size(), entities.size());
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_EQ(progress.calls[i].current, i);
    EXPECT_EQ(progress.calls[i].total, n - 1);
    EXPECT_EQ(progress.calls[i].first, 51);
    EXPECT_EQ(progress.calls[i].last, 100);
  }

  {
    fixtures::ImageLock header(image);
    EXPECT_EQ(std::memcmp(header->tag, "VECTOR_DXF", 11), 0);
    EXPECT_EQ(header->blockCount, n);
    EXPECT_EQ(header->viewMap.viewportExtX, 800);
    EXPECT_EQ(header->viewMap.viewportExtY, -400);
    for (int32_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const MetaBlock* r = header.record(i);
      uint8_t kind = entities[static_cast<size_t>(i)].kind;
      EXPECT_EQ(r->blockType, 1000 + kind);
      EXPECT_EQ(r->drawCount, r->pointCount);
      bool attached = kind == kDxfPolyline || kind == kDxfText;
      EXPECT_EQ(r->attachData != nullptr, attached);
      EXPECT_EQ(r->attachData, fixtures::AttachOf(entities[static_cast<size_t>(i)]));
      EXPECT_EQ(KitDrawDataOf(r).hasPoints, r->pointCount > 0 ? 1 : 0);
    }
    // The TEXT right after the dashed LINE carries the LINE's pen.
    EXPECT_EQ(header.record(1)->drawInfo.pen.style, 1);
    EXPECT_EQ(header.record(1)->drawInfo.pen.colour, 0x0000FFu);
    EXPECT_NE(header.record(1)->paraMem, nullptr);
    EXPECT_NE(header.record(6)->paraMem, nullptr);
    EXPECT_NE(KitDrawPointsOf(header.record(6)), nullptr);
    // The LINE, first of all, has the starting brush.
    EXPECT_EQ(header.record(0)->drawInfo.brush.style, 0);
  }
  EXPECT_EQ(_GVFreeVectImage(image), 1);
}

TEST(BuildVectImage, NoEntitiesIsTheHeaderAlone) {
  for (bool withTable : {false, true}) {
    SCOPED_TRACE(withTable);
    StateHolder state;
    if (withTable) fixtures::InstallTable(state.get(), {}, P(0, 0), P(0, 0));
    ProgressLog progress;
    HGLOBAL image = BuildVectImage(state.get(), 0, 0, progress.handle());
    ASSERT_NE(image, nullptr);
    state.set_built(1);
    EXPECT_EQ(GlobalSize(image), kVectHeaderSize);
    EXPECT_TRUE(progress.calls.empty());
    {
      fixtures::ImageLock header(image);
      EXPECT_EQ(header->blockCount, 0);
      EXPECT_EQ(std::memcmp(header->tag, "VECTOR_DXF", 11), 0);
    }
    EXPECT_EQ(_GVFreeVectImage(image), 1);
  }
}

TEST(BuildVectImage, OneEntityReportsProgressOnce) {
  StateHolder state;
  fixtures::InstallTable(state.get(), {fixtures::Point(P(1, 1))}, P(1, 1), P(1, 1));
  ProgressLog progress;
  HGLOBAL image = BuildVectImage(state.get(), 800, 600, progress.handle());
  ASSERT_NE(image, nullptr);
  state.set_built(1);
  ASSERT_EQ(progress.calls.size(), 1u);
  EXPECT_EQ(progress.calls[0].current, 0);
  EXPECT_EQ(progress.calls[0].total, 0);
  EXPECT_EQ(progress.calls[0].first, 51);
  EXPECT_EQ(progress.calls[0].last, 100);
  EXPECT_EQ(_GVFreeVectImage(image), 1);
}

// After a failed build the records that had taken an attached block freed it with the
// image and their entities forget it; every other entity still holds a live block, which
// the load's release then frees. Nothing is left and nothing is freed twice.
void ExpectOwnershipSettled(const DxfReadState* state, const std::vector<DxfEntity>& entities,
                            int32_t converted) {
  for (int32_t i = 0; i < static_cast<int32_t>(entities.size()); ++i) {
    SCOPED_TRACE(i);
    DxfEntity now = fixtures::EntityOf(state, i);
    if (now.attachData != nullptr) {
      EXPECT_EQ(fixtures::AttachOf(now), fixtures::AttachOf(entities[static_cast<size_t>(i)]));
      EXPECT_NE(GlobalHandle(fixtures::AttachOf(now)), nullptr) << "entity holds a freed block";
    } else {
      EXPECT_EQ(fixtures::AttachSizeOf(now), 0);
    }
    if (i >= converted) {
      EXPECT_EQ(fixtures::AttachOf(now), fixtures::AttachOf(entities[static_cast<size_t>(i)]));
    }
  }
}

TEST(BuildVectImage, StopAfterEachRecordLeavesNoImage) {
  for (size_t stopAt = 1; stopAt <= kEveryKindCount; ++stopAt) {
    SCOPED_TRACE(stopAt);
    GvzMemStats before = GvzMemGetStats();
    {
      StateHolder state;
      std::vector<DxfEntity> entities = EveryKind();
      fixtures::InstallTable(state.get(), entities, P(0, 0), P(100, 50));
      ProgressLog progress;
      progress.stopAt = stopAt;
      SetErrorStatus(0);
      EXPECT_EQ(BuildVectImage(state.get(), 800, 600, progress.handle()), nullptr);
      EXPECT_EQ(GetErrorStatus(), 1);
      EXPECT_EQ(progress.calls.size(), stopAt);
      ExpectOwnershipSettled(state.get(), entities, static_cast<int32_t>(stopAt));
      // The records that had taken their blocks are exactly those converted.
      for (size_t i = 0; i < stopAt; ++i) {
        if (entities[i].attachData != nullptr) {
          DxfEntity now = fixtures::EntityOf(state.get(), static_cast<int32_t>(i));
          EXPECT_EQ(fixtures::AttachOf(now), nullptr);
        }
      }
    }
    EXPECT_TRUE(SameStats(before, GvzMemGetStats()));
  }
}

// Every allocation and lock of a build fails in turn.
TEST(BuildVectImage, FailureAtEveryAllocationLeaksNothing) {
  int32_t failures = 0;
  for (int32_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    GvzMemStats before = GvzMemGetStats();
    bool fired = false;
    {
      StateHolder state;
      std::vector<DxfEntity> entities = EveryKind();
      fixtures::InstallTable(state.get(), entities, P(0, 0), P(100, 50));
      SetErrorStatus(0);
      GvzMemFailNth(kGvzMemAll, nth);
      HGLOBAL image = BuildVectImage(state.get(), 800, 600, 0);
      fired = GvzMemFaultFired() != 0;
      GvzMemFailNth(0, 0);
      if (fired) {
        ++failures;
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(GetErrorStatus(), 3);
        ExpectOwnershipSettled(state.get(), entities, static_cast<int32_t>(entities.size()));
      } else {
        ASSERT_NE(image, nullptr);
        state.set_built(1);
        EXPECT_EQ(_GVFreeVectImage(image), 1);
      }
    }
    EXPECT_TRUE(SameStats(before, GvzMemGetStats()));
    if (!fired) break;
  }
  // The image, its lock and the table's lock, then an allocation and a lock for each of
  // the three parameter memories.
  EXPECT_EQ(failures, 3 + 2 * 3);
}

TEST(BuildVectImage, UnknownKindStopsTheBuild) {
  StateHolder state;
  std::vector<DxfEntity> entities = {fixtures::Text("first"), fixtures::Line(P(0, 0), P(1, 1)),
                                     fixtures::Blank(static_cast<DxfEntityKind>(9)),
                                     fixtures::Text("never")};
  fixtures::InstallTable(state.get(), entities, P(0, 0), P(1, 1));
  ProgressLog progress;
  SetErrorStatus(0);
  EXPECT_EQ(BuildVectImage(state.get(), 800, 600, progress.handle()), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(progress.calls.size(), 2u);  // no entity after it was converted
  ExpectOwnershipSettled(state.get(), entities, 2);
  // The first TEXT's block went with the image.
  EXPECT_EQ(fixtures::AttachOf(fixtures::EntityOf(state.get(), 0)), nullptr);
}

TEST(BuildVectImage, InconsistentStatesAreRefused) {
  SetErrorStatus(0);
  EXPECT_EQ(BuildVectImage(nullptr, 800, 600, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);

  const struct {
    const char* name;
    int32_t count;
    bool table;
  } cases[] = {{"negative count", -1, false},
               {"entities without a table", 2, false},
               {"more entities than the table holds", 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    if (c.table) {
      fixtures::InstallTable(state.get(), {fixtures::Point(P(0, 0)), fixtures::Point(P(1, 1))},
                             P(0, 0), P(1, 1));
    }
    state->entityCount = c.count;
    SetErrorStatus(0);
    EXPECT_EQ(BuildVectImage(state.get(), 800, 600, 0), nullptr);
    EXPECT_EQ(GetErrorStatus(), 2);
    state->entityCount = c.table ? 2 : 0;  // let the release see what is there
  }
}

TEST(BuildVectImage, LoadOfADrawingWithoutEntities) {
  TempFile file(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}));
  GvzMemStats before = GvzMemGetStats();
  SetErrorStatus(9);
  HGLOBAL image = _GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(GetErrorStatus(), 0);
  EXPECT_EQ(GlobalSize(image), kVectHeaderSize);
  {
    fixtures::ImageLock header(image);
    EXPECT_EQ(header->blockCount, 0);
    EXPECT_EQ(header->extMin.x, 2147483647.0);
    EXPECT_EQ(header->extMax.y, -2147483648.0);
  }
  EXPECT_EQ(_GVFreeVectImage(image), 1);
  EXPECT_TRUE(SameStats(before, GvzMemGetStats()));
}

// A drawing of every kind, read and built through the export.
std::string EveryKindDrawing() {
  // clang-format off
  std::string d = Dxf({"0", "SECTION", "2", "ENTITIES",
                       "0", "LINE", "8", "0", "6", "DASHED", "10", "0", "20", "0", "30", "0",
                       "11", "100", "21", "50", "31", "0",
                       "0", "TEXT", "8", "0", "10", "1", "20", "2", "30", "0", "40", "2.5",
                       "1", "12345678",
                       "0", "3DFACE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1",
                       "21", "0", "31", "0", "12", "1", "22", "1", "32", "0", "13", "0", "23",
                       "1", "33", "0",
                       "0", "ARC", "8", "0", "10", "10", "20", "20", "30", "5", "40", "2",
                       "50", "0", "51", "90",
                       "0", "CIRCLE", "8", "0", "10", "50", "20", "25", "30", "0", "40", "10",
                       "0", "POINT", "8", "0", "10", "3", "20", "4", "30", "0",
                       "0", "SOLID", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1",
                       "21", "0", "31", "0", "12", "0", "22", "1", "32", "0", "13", "1", "23",
                       "1", "33", "0",
                       "0", "POLYLINE", "8", "0", "66", "1", "70", "1"});
  // clang-format on
  for (int k = 0; k < 25; ++k) {
    std::string x = std::to_string(k);
    d += Dxf({"0", "VERTEX", "8", "0", "10", x.c_str(), "20", "1", "30", "0"});
  }
  d += Dxf({"0", "SEQEND", "0", "ENDSEC", "0", "EOF"});
  return d;
}

TEST(BuildVectImage, LoadOfEveryKind) {
  TempFile file(EveryKindDrawing());
  GvzMemStats before = GvzMemGetStats();
  SetErrorStatus(9);
  HGLOBAL image = _GVDxfFileLoad(file.path(), 800, 600, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr) << GetErrorStatus();
  EXPECT_EQ(GetErrorStatus(), 0);
  {
    fixtures::ImageLock header(image);
    const int32_t types[] = {1004, 1008, 1001, 1002, 1003, 1005, 1007, 1006};
    ASSERT_EQ(header->blockCount, 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(header.record(i)->blockType, types[i]) << i;
    EXPECT_EQ(header.record(1)->drawInfo.pen.style, 1);  // after the dashed LINE
    EXPECT_EQ(header.record(1)->drawInfo.textHeight, -2.5);
    EXPECT_EQ(header.record(7)->pointCount, 25);
    EXPECT_EQ(header.record(7)->drawKind, 3);
    EXPECT_NE(header.record(7)->attachData, nullptr);
  }
  EXPECT_EQ(_GVFreeVectImage(image), 1);
  GvzMemStats after = GvzMemGetStats();
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  EXPECT_EQ(after.liveLocks, before.liveLocks);
}

// Every allocation and lock of a whole load fails in turn: the reader's, the builder's
// and the kit's. Whatever failed, the load leaves nothing behind.
TEST(BuildVectImage, LoadFailureAtEveryAllocationLeaksNothing) {
  TempFile file(EveryKindDrawing());
  int32_t failures = 0;
  for (int32_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    GvzMemStats before = GvzMemGetStats();
    SetErrorStatus(0);
    GvzMemFailNth(kGvzMemAll, nth);
    HGLOBAL image = _GVDxfFileLoad(file.path(), 800, 600, 0, 0, 0, 0);
    bool fired = GvzMemFaultFired() != 0;
    GvzMemFailNth(0, 0);
    if (!fired) {
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(_GVFreeVectImage(image), 1);
    } else {
      ++failures;
      EXPECT_EQ(image, nullptr);
      EXPECT_EQ(GetErrorStatus(), 3);
    }
    EXPECT_TRUE(SameStats(before, GvzMemGetStats()));
    if (!fired) break;
  }
  EXPECT_EQ(failures, 27);  // the reader's, the builder's and the kit's operations
}

}  // namespace
