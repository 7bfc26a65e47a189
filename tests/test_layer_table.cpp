// ReadTablesSection and ReadLayerTable: the layer table from the LAYER entries.
#include <gtest/gtest.h>

#include <string>

#include "platform/MemoryTestSeams.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads `body` as a TABLES section (the section's name group already read).
// *stopLine (when given) is the line where reading stopped.
int ReadTables(DxfReadState* state, const std::string& body, int32_t* stopLine = nullptr) {
  KitBuff b(body);
  SetErrorStatus(0);
  int result = ReadTablesSection(state, b.get());
  int32_t line = b.StopLine();
  if (stopLine != nullptr) *stopLine = line;
  return result;
}

struct Layer {
  std::string name;
  int32_t colour;
  int32_t lineType;
};

void ExpectLayers(const DxfReadState* state, std::initializer_list<Layer> layers) {
  ASSERT_EQ(state->layerCount, static_cast<int32_t>(layers.size()));
  if (layers.size() == 0) {
    EXPECT_EQ(state->layers, nullptr);
    return;
  }
  ASSERT_NE(state->layers, nullptr);
  int i = 0;
  for (const Layer& layer : layers) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state->layers[i].name, layer.name);
    EXPECT_EQ(state->layers[i].colourNumber, layer.colour);
    EXPECT_EQ(state->layers[i].lineType, layer.lineType);
    ++i;
  }
}

TEST(LayerTable, ReadsEveryEntryAmongOtherTables) {
  // Entries as a newer writer makes them: handles, class markers, flags in group 70.
  // clang-format off
  std::string body = Dxf({
      "0", "TABLE", "2", "LTYPE", "70", "1", "0", "LTYPE", "2", "DASHED", "70", "0", "0",
      "ENDTAB",
      "0", "TABLE", "2", "LAYER", "5", "2", "100", "AcDbSymbolTable", "70", "2",
      "0", "LAYER", "5", "10", "100", "AcDbLayerTableRecord", "2", "0", "70", "0", "62", "7",
      "6", "CONTINUOUS",
      "0", "LAYER", "2", "WALLS", "70", "0", "62", "1", "6", "DASHED",
      "0", "LAYER", "2", "OFF", "62", "-3", "6", "dashed", "62", "-4",
      "0", "ENDTAB",
      "0", "TABLE", "2", "STYLE", "70", "1", "0", "STYLE", "2", "STANDARD", "0", "ENDTAB",
      "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadTables(state.get(), body), 1);
  ExpectLayers(state.get(), {{"0", 7, 0}, {"WALLS", 1, 10}, {"OFF", -4, 0}});
  EXPECT_STREQ(state->group.value, "ENDSEC");
}

struct CountCase {
  const char* name;
  const char* head;  // group 70 of the table's head, or null for none
  int entries;
};

// The head's count is a hint that writers get wrong: whatever it says, the entries that
// the table holds are read, in order, and no record is left empty.
TEST(LayerTable, TheHeadsCountIsPassedOver) {
  const CountCase cases[] = {
      // clang-format off
      {"no group 70", nullptr, 2}, {"70 = 0", "0", 2}, {"70 = 5, two entries", "5", 2},
      {"70 = 1, three entries", "1", 3}, {"70 = 1, no entry", "1", 0},
      // clang-format on
  };
  const char* names[] = {"A", "B", "C"};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = Dxf({"0", "TABLE", "2", "LAYER"});
    if (c.head != nullptr) body += Dxf({"70", c.head});
    for (int i = 0; i < c.entries; ++i) {
      body += Dxf({"0", "LAYER", "2", names[i], "70", "0", "62"}) + std::to_string(i + 1) + "\n";
    }
    body += Dxf({"0", "ENDTAB", "0", "ENDSEC"});
    StateHolder state;
    ASSERT_EQ(ReadTables(state.get(), body), 1);
    ASSERT_EQ(state->layerCount, c.entries);
    for (int i = 0; i < c.entries; ++i) {
      EXPECT_STREQ(state->layers[i].name, names[i]);
      EXPECT_EQ(state->layers[i].colourNumber, i + 1);
    }
    if (c.entries == 0) {
      EXPECT_EQ(state->layers, nullptr);
    }
  }
}

TEST(LayerTable, ALaterTableReplacesTheEarlierOne) {
  // clang-format off
  std::string body = Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "OLD", "0", "LAYER",
                          "2", "OLDER", "0", "ENDTAB", "0", "TABLE", "2", "LAYER", "0",
                          "LAYER", "2", "NEW", "62", "5", "0", "ENDTAB", "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadTables(state.get(), body), 1);
  ExpectLayers(state.get(), {{"NEW", 5, 0}});
}

TEST(LayerTable, WithoutEndtabTheTableEndsAtTheNextTableOrTheSectionsEnd) {
  // The LTYPE entry's groups 2 and 6 must not land in the last layer.
  // clang-format off
  std::string nextTable = Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "L1", "62", "3",
                               "0", "TABLE", "2", "LTYPE", "0", "LTYPE", "2", "DASHED", "6",
                               "DOT", "0", "ENDTAB", "0", "ENDSEC"});
  // clang-format on
  std::string sectionEnd =
      Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "L1", "62", "3", "0", "ENDSEC"});
  for (const std::string& body : {nextTable, sectionEnd}) {
    StateHolder state;
    ASSERT_EQ(ReadTables(state.get(), body), 1);
    ExpectLayers(state.get(), {{"L1", 3, 0}});
  }
}

TEST(LayerTable, ANameLongerThanTheRecordIsCut) {
  std::string longName(300, 'n');
  std::string body = Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2"}) + longName + "\n" +
                     Dxf({"62", "2", "0", "LAYER", "2", "NEXT", "0", "ENDTAB", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadTables(state.get(), body), 1);
  ExpectLayers(state.get(), {{std::string(255, 'n'), 2, 0}, {"NEXT", 0, 0}});
}

TEST(LayerTable, NamesAreOnlyThoseOfGroup2) {
  // In an entry, a group 3 is not its name; a table named under another code is not a
  // LAYER table (it would replace the one before).
  // clang-format off
  std::string body = Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A", "3", "B",
                          "0", "LAYER", "3", "C", "0", "ENDTAB",
                          "0", "TABLE", "3", "LAYER", "0", "LAYER", "2", "NOT", "0", "ENDTAB",
                          "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadTables(state.get(), body), 1);
  ExpectLayers(state.get(), {{"A", 0, 0}, {"", 0, 0}});
}

TEST(LayerTable, ATableHeadOtherThanLayerIsPassedOverWithItsGroup) {
  // The group after "0"/"TABLE" is passed over even when it is the section's end.
  // clang-format off
  std::string body = Dxf({"0", "TABLE", "0", "ENDSEC", "0", "TABLE", "2", "LAYER", "0",
                          "LAYER", "2", "SEEN", "0", "ENDTAB", "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadTables(state.get(), body), 1);
  ExpectLayers(state.get(), {{"SEEN", 0, 0}});
}

struct FailureCase {
  const char* name;
  std::string body;
  int tableKept;  // a table read whole before the failure stays for the load's release
  int32_t line;   // where reading stopped
};

TEST(LayerTable, TheEndOfTheDataFails) {
  const FailureCase cases[] = {
      {"inside an entry", Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A"}), 0, 8},
      {"after the table", Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "0", "ENDTAB"}), 1, 8},
      {"in another table", Dxf({"0", "TABLE", "2", "LTYPE", "0", "LTYPE"}), 0, 6},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadTables(state.get(), c.body, &line), 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(state->layers != nullptr, c.tableKept == 1);
    EXPECT_EQ(state->layerCount, c.tableKept);
  }
}

TEST(LayerTable, AFailedAllocationIsOutOfMemory) {
  std::string body =
      Dxf({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A", "0", "ENDTAB", "0", "ENDSEC"});
  for (uint32_t op : {kGvzMemAlloc, kGvzMemLock}) {
    SCOPED_TRACE(op);
    StateHolder state;
    GvzMemFailNth(op, 1);
    int32_t line = 0;
    EXPECT_EQ(ReadTables(state.get(), body, &line), 0);
    EXPECT_EQ(GvzMemFaultFired(), 1);
    GvzMemFailNth(0, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    EXPECT_EQ(line, 10);  // the count of the entries read up to ENDTAB
    EXPECT_EQ(state->layers, nullptr);
    EXPECT_EQ(state->layerCount, 0);
  }
}

}  // namespace
