// The ENTITIES section: the count pass, the table at its final size, the dispatch, the
// progress and the user's stop; whole loads for leaks, cut-off files and failed
// allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/DxfPlugin.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/EntityReading.h"

namespace {

std::string Section(const std::string& body) {
  return Dxf({"0", "SECTION", "2", "ENTITIES"}) + body + Dxf({"0", "ENDSEC", "0", "EOF"});
}

// One ENTITIES section read through the reader functions, as the load driver reads it.
class SectionReading {
 public:
  explicit SectionReading(std::string text, const std::vector<TestLayer>& layers = {})
      : buffer_(text) {
    EntityReading::SetLayers(state_.get(), layers);
  }
  int Read(uint32_t progress = 0) {
    SetErrorStatus(0);
    if (!FindSection(state_.get(), "ENTITIES", buffer_.get())) return -1;
    return ReadEntitiesSection(state_.get(), buffer_.get(), progress);
  }
  // The line where reading stopped; the text is not read further.
  int32_t StopLine() { return buffer_.StopLine(); }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    if (state_->entityTable == nullptr) return kinds;
    DxfLockGuard lock(state_->entityTable);
    for (int32_t i = 0; i < state_->entityCount; ++i) {
      kinds.push_back(static_cast<const unsigned char*>(lock.get())[kDxfEntitySize * i]);
    }
    return kinds;
  }
  DxfReadState* state() const { return state_.get(); }
  const DxfGroup& group() const { return state_->group; }

 private:
  KitBuff buffer_;
  StateHolder state_;
};

// Every kind the reader reads, among entities and names it does not read.
const std::string kEveryKind = Section(Dxf({
    // clang-format off
    "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "5",
    "0", "TOLERANCE", "10", "1", "20", "1", "11", "0.5",
    "0", "POINT", "10", "3", "20", "4", "50", "10",
    "0", "CIRCLE", "10", "2", "20", "3", "40", "1",
    "0", "ARC", "10", "0", "20", "0", "40", "10", "50", "350", "51", "10",
    "0", "VERTEX", "10", "99", "20", "99",
    "0", "3DFACE", "10", "0", "20", "0", "11", "1", "21", "0", "12", "1", "22", "1",
    "0", "SOLID", "10", "0", "20", "0", "11", "1", "21", "0", "12", "1", "22", "1", "13",
    "1", "23", "1",
    "0", "POLYLINE", "66", "1", "0", "VERTEX", "10", "1", "20", "1", "0", "VERTEX", "10", "2",
    "20", "-1", "0", "SEQEND",
    "0", "SEQEND",
    "0", "TEXT", "10", "1", "20", "1", "40", "2", "1", "HELLO",
    "0", "SHAPE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1",
    // clang-format on
}));
const std::vector<int> kEveryKindRecords = {kDxfLine,   kDxfPoint, kDxfCircle,   kDxfArc,
                                            kDxf3DFace, kDxfSolid, kDxfPolyline, kDxfText};

TEST(EntitiesSection, RecordsInFileOrderAtExactCapacity) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int> kinds;
  } cases[] = {
      {"three lines",
       Section(Dxf({"0", "LINE", "10", "1", "0", "LINE", "10", "2", "0", "LINE", "10", "3"})),
       {kDxfLine, kDxfLine, kDxfLine}},
      {"every kind, unknown names passed over", kEveryKind, kEveryKindRecords},
      {"a polyline of ten vertices is one record",
       Section(Dxf({"0", "POLYLINE", "0", "VERTEX", "0", "VERTEX", "0", "VERTEX", "0", "VERTEX",
                    // clang-format off
                    "0", "VERTEX", "0", "VERTEX", "0", "VERTEX", "0", "VERTEX", "0", "VERTEX",
                    "0", "VERTEX", "0", "SEQEND", "0", "POINT"})),
       // clang-format on
       {kDxfPolyline, kDxfPoint}},
      // A stray entity inside a polyline is part of the polyline in both passes.
      {"a stray LINE between the vertices",
       Section(Dxf({"0", "POLYLINE", "0", "VERTEX", "10", "1", "0", "LINE", "10", "5", "0",
                    "SEQEND", "0", "CIRCLE"})),
       {kDxfPolyline, kDxfCircle}},
      {"names are compared exactly",
       Section(Dxf({"0", "line", "10", "1", "0", "LINE ", "0", " LINE", "0", "LINE"})),
       {kDxfLine}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionReading r(c.text);
    ASSERT_EQ(r.Read(), 1);
    EXPECT_EQ(r.Kinds(), c.kinds);
    EXPECT_EQ(r.state()->entityCapacity, static_cast<int32_t>(c.kinds.size()));
    EXPECT_EQ(r.group().code, 0);
    EXPECT_STREQ(r.group().value, "ENDSEC");
    int32_t dataBlocks = 0;
    for (int kind : c.kinds) dataBlocks += kind == kDxfPolyline || kind == kDxfText;
    int32_t table = c.kinds.empty() ? 0 : 1;
    EXPECT_EQ(GvzMemGetStats().liveLocks, 1 + table + dataBlocks)
        << "only the state, the table's records and the data blocks stay locked";
  }
}

TEST(EntitiesSection, NothingReadMakesNoTable) {
  for (const std::string& text :
       {Section(""), Section(Dxf({"0", "TOLERANCE", "10", "1", "0", "SEQEND", "0", "ENDBLK"}))}) {
    SectionReading r(text);
    ASSERT_EQ(r.Read(), 1);
    EXPECT_EQ(r.state()->entityTable, nullptr);
    EXPECT_EQ(r.state()->entityCapacity, 0);
    EXPECT_EQ(r.state()->entityCount, 0);
  }
}

TEST(EntitiesSection, FailuresAndTheirCodes) {
  const struct {
    const char* name;
    std::string text;
    uint32_t faultOps;
    int32_t faultAt;
    int32_t error;
    int32_t line;  // where reading stopped
  } cases[] = {
      {"no ENDSEC", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1"}), 0, 0, 2, 8},
      {"POLYLINE without SEQEND",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "0", "VERTEX", "0", "ENDSEC"}), 0, 0,
       2, 10},
      {"INSERT of a block that is not there",
       Section(Dxf({"0", "LINE", "0", "INSERT", "2", "DOOR", "10", "1", "0", "LINE"})), 0, 0, 6,
       14},
      {"the count pass's state copy", kEveryKind, kGvzMemAlloc, 1, 3, 4},
      {"the count pass's lock", kEveryKind, kGvzMemLock, 1, 3, 4},
      {"the table", kEveryKind, kGvzMemAlloc, 2, 3, 134},  // after the count pass
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SectionReading r(c.text);
    if (c.faultOps != 0) GvzMemFailNth(c.faultOps, c.faultAt);
    EXPECT_EQ(r.Read(), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(r.StopLine(), c.line);
    GvzMemFailNth(0, 0);
  }
}

std::string ManyPoints(int32_t n);

// Progress comes every kDxfGroupsPerReport groups of both passes, wherever the reading
// is: 0 % while counting (the records are not known yet), then the records made so far.
TEST(EntitiesSection, ProgressEveryFewThousandGroupsOfBothPasses) {
  constexpr int32_t kPoints = 20000;  // one group each, and the ENDSEC
  fixtures::ProgressLog progress;
  SectionReading r(ManyPoints(kPoints));
  ASSERT_EQ(r.Read(progress.handle()), 1);
  const int32_t groups = 2 * (kPoints + 1);
  ASSERT_EQ(progress.calls.size(), static_cast<size_t>(groups / kDxfGroupsPerReport));
  const size_t counting = static_cast<size_t>((kPoints + 1) / kDxfGroupsPerReport);
  for (size_t i = 0; i < progress.calls.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& call = progress.calls[i];
    EXPECT_EQ(call.first, 0);
    EXPECT_EQ(call.last, 50);
    if (i < counting) {
      EXPECT_EQ(call.current, 0);
      EXPECT_EQ(call.total, 1);
    } else {
      EXPECT_EQ(call.total, kPoints);
      // A POINT is made once the group after it is read: the records trail the groups.
      EXPECT_EQ(call.current,
                static_cast<int32_t>(kDxfGroupsPerReport * (i + 1)) - (kPoints + 1) - 1);
    }
  }

  // A stop is the last report: the load fails at once with error 1, at the line of the
  // group that brought the report.
  for (size_t stopAt : {size_t{1}, counting + 1}) {
    SCOPED_TRACE(stopAt);
    fixtures::ProgressLog stopping;
    stopping.stopAt = stopAt;
    SectionReading s(ManyPoints(kPoints));
    EXPECT_EQ(s.Read(stopping.handle()), 0);
    EXPECT_EQ(GetErrorStatus(), 1);
    EXPECT_EQ(stopping.calls.size(), stopAt);
    const int32_t group =
        static_cast<int32_t>(stopAt) * kDxfGroupsPerReport - (stopAt == 1 ? 0 : kPoints + 1);
    EXPECT_EQ(s.StopLine(), 4 + 2 * group) << "the value line of that group";
  }
}

std::string ManyPoints(int32_t n) {
  std::string text = Dxf({"0", "SECTION", "2", "ENTITIES"});
  text.reserve(text.size() + 8 * static_cast<size_t>(n) + 20);
  for (int32_t i = 0; i < n; ++i) text += "0\nPOINT\n";
  return text + Dxf({"0", "ENDSEC"});
}

TEST(EntitiesSection, RecordLimit) {
  {
    const std::string text = ManyPoints(1280000);
    StateHolder state;
    FileBuff b = MemoryBuff(text);
    ASSERT_EQ(FindSection(state.get(), "ENTITIES", &b), 1);
    int32_t count = 0;
    ASSERT_EQ(CountEntities(state.get(), b, &count), 1);
    EXPECT_EQ(count, 1280000);
    EXPECT_EQ(state->entityCount, 0) << "the count works on a copy";
    EXPECT_EQ(state->group.code, 2) << "the load's group is left as it was";
  }
  SectionReading r(ManyPoints(1280001));
  EXPECT_EQ(r.Read(), 0);
  EXPECT_EQ(GetErrorStatus(), 6);
  EXPECT_EQ(r.StopLine(), 4 + 2 * 1280001 + 2) << "the count pass read up to the ENDSEC";
  EXPECT_EQ(r.state()->entityTable, nullptr);
}

TEST(EntitiesSection, CutOffAnywhere) {
  // Every prefix that ends before the ENDSEC is complete fails with error 2, having read
  // up to its last line.
  const std::string whole = kEveryKind;
  const size_t end = whole.find("ENDSEC") + 6;
  for (size_t n = whole.find("ENTITIES") + 9; n < end; ++n) {
    SCOPED_TRACE(n);
    const std::string prefix = whole.substr(0, n);
    SectionReading r(prefix);
    ASSERT_EQ(r.Read(), 0);
    ASSERT_EQ(GetErrorStatus(), 2);
    int32_t lines = static_cast<int32_t>(std::count(prefix.begin(), prefix.end(), '\n')) +
                    (prefix.back() != '\n' ? 1 : 0);
    ASSERT_EQ(r.StopLine(), lines);
  }
}

// A whole load through the export returns an image, freed here.
void ExpectReadEverything(HGLOBAL image) {
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(GetErrorStatus(), 0);
  _GVFreeVectImage(image);
}

TEST(EntitiesSectionLoad, LeavesNothingBehind) {
  TempFile file(kEveryKind);
  SetErrorStatus(0);
  ExpectReadEverything(_GVDxfFileLoad(file.path(), 800, 600, 0, 0, 0, 0));

  RecordingProgress stopping;
  stopping.stopAt = 3;
  EXPECT_EQ(_GVDxfFileLoad(file.path(), 800, 600, stopping.handle(), 0, 0, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 1);

  TempFile cut(kEveryKind.substr(0, kEveryKind.find("HELLO")));
  EXPECT_EQ(_GVDxfFileLoad(cut.path(), 800, 600, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);
}

// Every allocation, reallocation and lock of a load fails in turn, until the load runs
// past the last of them.
TEST(EntitiesSectionLoad, EachMemoryOperationFailsInTurn) {
  TempFile file(kEveryKind);
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    GvzMemFailNth(kGvzMemAll, n);
    SetErrorStatus(0);
    HGLOBAL image = _GVDxfFileLoad(file.path(), 800, 600, 0, 0, 0, 0);
    int fired = GvzMemFaultFired();
    GvzMemFailNth(0, 0);
    if (!fired) {
      ExpectReadEverything(image);
      // Every operation of the load was made to fail once: the state, the count's copy,
      // the table and its locks, the polyline's block, the text block, the image.
      EXPECT_EQ(n - 1, 21);
      break;
    }
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(GetErrorStatus(), 3);
    ASSERT_EQ(GvzMemGetStats().liveBlocks, 0);
    ASSERT_EQ(GvzMemGetStats().liveLocks, 0);
  }
}

TEST(EntitiesSection, EachAllocationOrLockFailsInTurn) {
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    int32_t blocksBefore = GvzMemGetStats().liveBlocks;
    {
      SectionReading r(kEveryKind);
      GvzMemFailNth(kGvzMemAll, n);
      int result = r.Read();
      int fired = GvzMemFaultFired();
      GvzMemFailNth(0, 0);
      if (!fired) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(r.Kinds(), kEveryKindRecords);
        // Every operation was made to fail once: the count's copy (allocation and lock), the
        // table and its lasting lock, a lock of it per record, the polyline's block, the text
        // block.
        EXPECT_EQ(n - 1, 2 + 2 + 8 + 2 + 2);
        break;
      }
      EXPECT_EQ(result, 0);
      ASSERT_EQ(GetErrorStatus(), 3);
    }
    ASSERT_EQ(GvzMemGetStats().liveBlocks, blocksBefore);
    ASSERT_EQ(GvzMemGetStats().liveLocks, 0);
  }
}

}  // namespace
